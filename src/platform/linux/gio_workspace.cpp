#include "platform/linux/gio_workspace.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/files/file_system_path.h"
#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

namespace {

std::optional<std::string> launchDefault(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return std::nullopt;
    std::string failure = error ? error->message : "No application opens this.";
    g_clear_error(&error);
    return failure;
}

std::optional<Url> entryURL(GAppInfo* info) {
    if (!info || !G_IS_DESKTOP_APP_INFO(info))
        return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!file)
        return std::nullopt;
    return Url::fileURLWithPath(file, false);
}

} // namespace

void GioWorkspace::finish(Completion completion, std::optional<std::string> failure) {
    if (completion)
        queue_.post([completion = std::move(completion), failure] { completion(failure); });
}

void GioWorkspace::openURL(const Url& url, Completion completion) {
    std::optional<std::string> failure;
    if (auto identifier = settingsPaneIdentifier(url)) {
        if (auto opened = panes_.openPanel(*identifier); !opened)
            failure = opened.error().description;
    } else {
        failure = launchDefault(url.string());
    }
    finish(std::move(completion), failure);
}

void GioWorkspace::activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                                   Completion completion) {
    if (urls.empty() || !urls.front().isFileURL())
        return finish(std::move(completion), "There is no file to show.");
    auto folder = std::filesystem::path(fileSystemPath(urls.front())).parent_path();
    finish(std::move(completion),
           launchDefault(Url::fileURLWithPath(folder.string(), true).string()));
}

std::optional<Url>
GioWorkspace::urlForApplicationWithBundleIdentifier(std::string_view identifier) {
    std::string id(identifier);
    id += ".desktop";
    for (const auto& folder : xdgApplicationFolders())
        if (auto file = desktopEntryFile(folder, id))
            return Url::fileURLWithPath(file->string(), false);
    return std::nullopt;
}

std::optional<Url> GioWorkspace::urlForApplicationToOpenURL(const Url& url) {
    GAppInfo* info = nullptr;
    if (url.isFileURL()) {
        auto path = fileSystemPath(url);
        gboolean uncertain = FALSE;
        gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
            info = g_app_info_get_default_for_type("inode/directory", FALSE);
        else if (type)
            info = g_app_info_get_default_for_type(type, FALSE);
        g_free(type);
    } else {
        info = g_app_info_get_default_for_uri_scheme(url.scheme().c_str());
    }
    auto result = entryURL(info);
    if (info)
        g_object_unref(info);
    return result;
}

bool GioWorkspace::isAccessibilityTrusted() {
    if (!x11_.display())
        return false;
    return x11_.cardinals(x11_.root(), x11_.atom("_NET_CLIENT_LIST"), XA_WINDOW).has_value();
}

} // namespace platform::linux_desktop
