#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/content_type.h"
#include "platform/files/directory_listing.h"
#include "platform/notification_center.h"
#include "platform/text/url.h"
#include "platform/ui/image.h"

namespace platform {

// The desktop's own notification centre: Spaces and applications, apart from the program's.
class WorkspaceNotificationCenter : public NotificationCenter {};

WorkspaceNotificationCenter& workspaceNotificationCenter();

// The content type of folders, whose icon is the generic folder icon.
inline const std::string folderContentType = "inode/directory";

// The desktop application in front: the one whose window is active.
struct FrontmostApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> localizedName;
    std::optional<Url> bundleURL;
    friend bool operator==(const FrontmostApplication&, const FrontmostApplication&) = default;
};

// The system's own pictures.
// networkSettings: the icon of the desktop's network settings.
enum class NamedImage { computer, network, networkSettings };

// What the desktop does with files, applications and URLs for the program. Main thread.
class Workspace {
public:
    // Called on the main queue once an opening or revealing is done: none on success, else the
    // failure's text. The workspace itself tells the user of a failure.
    using Completion = std::function<void(std::optional<std::string> failure)>;

    virtual ~Workspace() = default;

    // Opens the URL with its application: a document, a folder, an application, a web page, a
    // settings page.
    virtual void openURL(const Url& url, Completion completion = {}) = 0;
    // Shows the files selected in the file manager.
    virtual void activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                                 Completion completion = {}) = 0;

    // The installed application with the identifier; none when there is none.
    virtual std::optional<Url>
    urlForApplicationWithBundleIdentifier(std::string_view identifier) = 0;
    // The application that opens the URL; none when there is none.
    virtual std::optional<Url> urlForApplicationToOpenURL(const Url& url) = 0;

    // The icon the desktop shows for the file at the path, of any size.
    virtual std::optional<Image> iconForFile(const std::string& path) = 0;
    // The same for a file known to exist with that type, sparing a second status call.
    virtual std::optional<Image> iconForExistingFile(const std::string& path, FileType) {
        return iconForFile(path);
    }
    virtual std::optional<Image> iconForContentType(const std::string& identifier) = 0;
    // The content type that the tag of the class names; none when there is none.
    virtual std::optional<ContentType> contentTypeWithTag(std::string_view tag,
                                                          std::string_view tagClass) = 0;
    virtual std::optional<Image> namedImage(NamedImage name) = 0;

    virtual std::optional<FrontmostApplication> frontmostApplication() = 0;
    // Ends the process at once; false when that is refused.
    virtual bool forceTerminate(std::int32_t processIdentifier) = 0;

    // Whether the program may read and control other applications' windows.
    virtual bool isAccessibilityTrusted() = 0;
};

Workspace& workspace();

} // namespace platform
