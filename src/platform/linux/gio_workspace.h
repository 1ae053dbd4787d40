#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_entries.h"
#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/running_applications.h"
#include "platform/desktop/workspace.h"
#include "platform/linux/logind.h"
#include "platform/main_queue.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"

class QObject;

namespace platform::linux_desktop {

class X11Clients;
class X11Display;

// The workspace on GIO, the icon theme, the file manager's D-Bus interface and the X server.
// A failed opening or revealing is told to the user here, as a desktop's launcher does: the
// program comes forward and an alert names what could not be opened or shown.
class GioWorkspace : public Workspace {
public:
    struct Services {
        MainQueue& queue;
        AlertPresenter& alerts;
        Application& application;
        DesktopEntries& entries;
        // The desktop's settings panels, for settings pages.
        PaneLookup& panes;
        X11Display& x11;
        // The session bus, where the file manager answers.
        BusConnector sessionBus;
        // The applications that run now; an entry of one of them brings it forward.
        RunningApplications* running = nullptr;
    };
    explicit GioWorkspace(Services services);
    ~GioWorkspace() override;

    // Files and folders with their default applications, a ".desktop" file as its application
    // when it may be run (an application that runs already comes forward instead), web pages and
    // other URLs with their scheme's application. A settings page opens its panel; one that
    // names no panel the desktop has fails.
    void openURL(const Url& url, Completion completion) override;
    // Asks the file manager to show the files (org.freedesktop.FileManager1.ShowItems); when it
    // cannot, the folder holding the first one opens.
    void activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                         Completion completion) override;
    // The desktop entry "<identifier>.desktop"; the system's information application is the
    // desktop's own.
    std::optional<Url> urlForApplicationWithBundleIdentifier(std::string_view identifier) override;
    // The default application's desktop entry.
    std::optional<Url> urlForApplicationToOpenURL(const Url& url) override;
    // Theme icons at 16 points and the screen's scale: a file's by its name's content type, a
    // folder's (special folders have their own), a desktop entry's Icon.
    std::optional<Image> iconForFile(const std::string& path) override;
    std::optional<Image> iconForExistingFile(const std::string& path, FileType type) override;
    std::optional<Image> iconForContentType(const std::string& identifier) override;
    // No content type names device models here.
    std::optional<ContentType> contentTypeWithTag(std::string_view tag,
                                                  std::string_view tagClass) override;
    std::optional<Image> namedImage(NamedImage name) override;
    // The owner of the active window (_NET_ACTIVE_WINDOW), its process as the X server knows it,
    // named and found as running applications are.
    std::optional<FrontmostApplication> frontmostApplication() override;
    // SIGKILL; a failed kill is a refusal.
    bool forceTerminate(std::int32_t processIdentifier) override;
    // Windows of other applications can be read when the window manager publishes its window
    // list.
    bool isAccessibilityTrusted() override;

    // The name an alert gives what failed to open: a file's name (an application's entry's
    // Name), "Settings" for a settings page, else the URL.
    std::string failureName(const Url& url);

private:
    std::optional<std::string> open(const Url& url, std::string& name);
    // Brings forward the running application whose entry the URL is; false when none runs with
    // a window in the task list, so that starting it shows one.
    bool bringForwardIfRunning(const Url& url);
    void report(const std::string& name, const std::string& verb, const std::string& failure);
    void finish(Completion completion, std::optional<std::string> failure);
    std::optional<Image> themeIcon(const std::vector<std::string>& names);
    const std::vector<std::string>& iconNamesOfType(const std::string& contentType);
    std::optional<Image> iconFile(const std::string& path);

    Services services_;
    std::map<std::string, std::optional<Image>> themeIcons_;
    std::map<std::string, std::vector<std::string>, std::less<>> typeIconNames_;
    std::optional<std::vector<std::pair<std::string, std::string>>> specialFolders_;
    // Holds the replies awaited from the file manager, which go with it.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<X11Clients> clients_;
};

} // namespace platform::linux_desktop
