/*
 * Wraps GIO and GLib calls so that callers see only standard C++ types. The launch functions
 * return an error text or nothing, the lookups for default applications share entryFile, and the
 * icon functions copy names out of GLib objects before releasing them. launchesAsApplication
 * decides from the name, the place and the mode of a file whether it counts as a program; it
 * starts nothing itself, and launchDesktopEntry does not call it.
 */
#include "platform/linux/gio/gio_launching.h"

#include <array>
#include <cctype>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace platform::linux_desktop {

namespace {

// The text is copied before the error that owns it is freed. g_clear_error also sets the caller's
// pointer to null, and it accepts an error that was never set, in which case the fallback is
// returned.
std::string takeError(GError*& error, std::string_view fallback) {
    std::string text =
        error && error->message ? text::lossyUtf8(error->message) : std::string(fallback);
    g_clear_error(&error);
    return text;
}

// Takes over the caller's reference to info and releases it, so the lookups below can pass a GIO
// result straight in. The file name belongs to info and must be copied before the unref.
std::optional<std::string> entryFile(GAppInfo* info) {
    if (!info)
        return std::nullopt;
    std::optional<std::string> file;
    if (G_IS_DESKTOP_APP_INFO(info))
        if (const char* name = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)))
            file = name;
    g_object_unref(info);
    return file;
}

// The added slash makes the match end at a whole component: "/a/applications-old/x" is not below
// "/a/applications", and neither is the folder itself. The comparison is of text only, so the
// caller resolves links first.
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.lexically_normal().string();
    auto f = folder.lexically_normal().string();
    if (!f.ends_with("/"))
        f += "/";
    return p.starts_with(f);
}

} // namespace

std::optional<std::string> launchDefaultForURI(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return std::nullopt;
    return takeError(error, "No application opens it.");
}

std::optional<std::string> launchDesktopEntry(const std::string& path) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (!info)
        return "The desktop entry cannot be started: it is no application, or its program is not "
               "installed.";
    GError* error = nullptr;
    bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    g_object_unref(info);
    if (launched)
        return std::nullopt;
    return takeError(error, "The application could not be started.");
}

// A name that is nothing but the suffix does not count: ".desktop" fails the length test and
// "/a/.desktop" fails the last line, because a slash stands before the suffix. "/a/x.DESKTOP"
// passes.
bool isDesktopEntryName(std::string_view path) {
    constexpr std::string_view suffix = ".desktop";
    if (path.size() <= suffix.size())
        return false;
    auto tail = path.substr(path.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i])
            return false;
    return path[path.size() - suffix.size() - 1] != '/';
}

bool launchesAsApplication(const std::string& path,
                           const std::vector<std::filesystem::path>& dataFolders) {
    if (!isDesktopEntryName(path))
        return false;
    // Both sides are resolved in the same way, so a data folder reached through a link still
    // matches. A link in an applications folder that leads elsewhere is judged by its target and
    // then needs the executable bit. When resolving fails, the path is only tidied as text.
    auto canonical = [](const std::filesystem::path& p) {
        std::error_code failure;
        auto made = std::filesystem::weakly_canonical(p, failure);
        return failure ? p.lexically_normal() : made;
    };
    auto real = canonical(path);
    for (auto& folder : dataFolders)
        if (isBelow(real, canonical(folder / "applications")))
            return true;
    // stat follows links, so the mode is the target's. The bit tested is the owner's, not whether
    // this process may execute the file.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

std::string contentTypeOfName(const std::string& path, bool isDirectory) {
    if (isDirectory)
        return "inode/directory";
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    std::string result = type ? type : "application/octet-stream";
    g_free(type);
    return result;
}

std::optional<std::string> defaultApplicationForType(const std::string& contentType) {
    // FALSE means that the application need not support URIs, so one that takes only local file
    // paths is returned too.
    return entryFile(g_app_info_get_default_for_type(contentType.c_str(), FALSE));
}

std::optional<std::string> defaultApplicationForScheme(const std::string& scheme) {
    return entryFile(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
}

std::vector<std::string> contentTypeIconNames(const std::string& contentType) {
    std::vector<std::string> names;
    GIcon* icon = g_content_type_get_icon(contentType.c_str());
    // The list ends with a null pointer and belongs to the icon, so its names are copied before
    // the icon is released. The generic name follows as the last resort, and a name that appears
    // twice is kept twice.
    if (icon && G_IS_THEMED_ICON(icon))
        if (const gchar* const* list = g_themed_icon_get_names(G_THEMED_ICON(icon)))
            for (; *list; ++list)
                names.emplace_back(*list);
    if (icon)
        g_object_unref(icon);
    if (gchar* generic = g_content_type_get_generic_icon_name(contentType.c_str())) {
        names.emplace_back(generic);
        g_free(generic);
    }
    return names;
}

// "/srv/a/../b/" becomes "/srv/b/" and then "/srv/b". The size test keeps the root as "/" instead
// of emptying it.
std::string normalizedFolderPath(const std::string& path) {
    auto normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.ends_with("/"))
        normal.pop_back();
    return normal;
}

std::vector<std::pair<std::string, std::string>> specialFolderIcons() {
    static constexpr std::array<std::pair<GUserDirectory, const char*>, 8> folders{{
        {G_USER_DIRECTORY_DESKTOP, "user-desktop"},
        {G_USER_DIRECTORY_DOCUMENTS, "folder-documents"},
        {G_USER_DIRECTORY_DOWNLOAD, "folder-download"},
        {G_USER_DIRECTORY_MUSIC, "folder-music"},
        {G_USER_DIRECTORY_PICTURES, "folder-pictures"},
        {G_USER_DIRECTORY_PUBLIC_SHARE, "folder-publicshare"},
        {G_USER_DIRECTORY_TEMPLATES, "folder-templates"},
        {G_USER_DIRECTORY_VIDEOS, "folder-videos"},
    }};
    std::vector<std::pair<std::string, std::string>> icons;
    // Home takes the same form as the folders below, so a plain text comparison finds those that
    // equal it.
    auto home = normalizedFolderPath(g_get_home_dir());
    for (auto& [directory, name] : folders)
        // An unset special folder is the home folder itself, which has its own icon.
        if (const char* folder = g_get_user_special_dir(directory))
            if (auto path = normalizedFolderPath(folder); path != home)
                icons.emplace_back(path, name);
    icons.emplace_back(home, "user-home");
    return icons;
}

DesktopEntryIcon desktopEntryIcon(std::string_view data) {
    DesktopEntryIcon icon;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, data.data(), data.size(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* value = g_key_file_get_locale_string(
                file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr, nullptr)) {
            std::string text = text::lossyUtf8(value);
            g_free(value);
            // "viewer.PNG" gives the name "viewer", while "org.example.viewer" stays whole because
            // "viewer" is no image extension. A relative path with a slash is neither a name nor
            // an absolute file, so both fields stay empty.
            auto extension = text::lower(path::pathExtension(text));
            if (text.starts_with("/"))
                icon.file = text;
            else if (!text.empty() && text.find('/') == std::string::npos)
                // A name is written without its extension, but some entries carry one.
                icon.name = extension == "png" || extension == "svg" || extension == "xpm"
                                ? path::deletingPathExtension(text)
                                : text;
        }
    }
    g_key_file_free(file);
    return icon;
}

} // namespace platform::linux_desktop
