#pragma once

#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/workspace.h"
#include "platform/main_queue.h"

namespace platform::linux_desktop {

class X11Display;

// The workspace through GIO. Opening: a file or web URL with its default application (its Exec
// line made into an argument vector, never a shell), a settings URL through the pane lookup;
// revealing opens the folder that holds the first file. Applications are desktop entries. It
// knows no icons, and neither the frontmost application nor how to end one: those answer none,
// and ending is refused. Trusted for other applications' windows when the window manager
// publishes its window list.
class GioWorkspace : public Workspace {
public:
    GioWorkspace(MainQueue& queue, PaneLookup& panes, X11Display& x11)
        : queue_(queue), panes_(panes), x11_(x11) {}

    void openURL(const Url& url, Completion completion) override;
    void activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                         Completion completion) override;
    std::optional<Url> urlForApplicationWithBundleIdentifier(std::string_view identifier) override;
    std::optional<Url> urlForApplicationToOpenURL(const Url& url) override;
    std::optional<Image> iconForFile(const std::string&) override { return std::nullopt; }
    std::optional<Image> iconForContentType(const std::string&) override { return std::nullopt; }
    std::optional<ContentType> contentTypeWithTag(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::optional<Image> namedImage(NamedImage) override { return std::nullopt; }
    std::optional<FrontmostApplication> frontmostApplication() override { return std::nullopt; }
    bool forceTerminate(std::int32_t) override { return false; }
    bool isAccessibilityTrusted() override;

private:
    void finish(Completion completion, std::optional<std::string> failure);

    MainQueue& queue_;
    PaneLookup& panes_;
    X11Display& x11_;
};

} // namespace platform::linux_desktop
