/*
 * Turns the .desktop files below the XDG data folders into parsed entries and keeps the results
 * between calls. XdgDesktopEntries::entries gets the folder list, has the recursive walk settle
 * which file owns each ID, and only then reads contents, so precedence never depends on what a
 * file holds. Each file is served from the cache while its stat identity and ID match, and is
 * otherwise read and parsed with GLib. The mutex guards the cache; the walk itself works on local
 * sets.
 */
#include "platform/linux/gio/xdg_desktop_entries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/files/file_contents.h"

namespace platform::linux_desktop {

namespace {

constexpr std::string_view desktopExtension = ".desktop";
// Deeper trees are not what the Desktop Entry rules mean; the bound also stops odd link farms.
constexpr int maximumFolderDepth = 16;

std::filesystem::path homeFolderPath() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return g_get_home_dir();
}

// visited and ids are shared by the walks of all data folders, so the order of the calls decides
// which file wins an ID. The prefix grows with each level: applications/kde/foo.desktop becomes
// "kde-foo.desktop".
void walk(const std::filesystem::path& folder, const std::string& prefix, int depth,
          std::set<std::string>& visited, std::set<std::string>& ids,
          std::vector<DesktopEntryFile>& files) {
    std::error_code error;
    // The canonical path makes a folder reached by two links count as one. A folder that does not
    // exist fails here and adds nothing.
    auto real = std::filesystem::canonical(folder, error);
    if (error || !visited.insert(real.string()).second || depth > maximumFolderDepth)
        return;
    std::vector<std::filesystem::directory_entry> children;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        children.push_back(*it);
    // Directory order is unspecified, so sorting keeps the result stable. It also settles clashes:
    // folder "a" sorts before "a-b.desktop", so a/b.desktop takes the ID "a-b.desktop".
    std::sort(children.begin(), children.end(),
              [](auto& a, auto& b) { return a.path().filename() < b.path().filename(); });
    for (auto& child : children) {
        auto name = child.path().filename().string();
        std::error_code statError;
        if (child.is_directory(statError)) {
            walk(child.path(), prefix + name + "-", depth + 1, visited, ids, files);
        } else if (name.size() > desktopExtension.size() && name.ends_with(desktopExtension)) {
            auto id = prefix + name;
            if (ids.insert(id).second)
                files.push_back({id, child.path()});
        }
    }
}

// Replacing a file changes its inode, and an edit that restores the modification time still
// changes the status-change time. Empty when stat fails, which entries() never takes as a match.
std::string fileIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
}

std::optional<std::string> realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

} // namespace

std::vector<std::filesystem::path> xdgDataFolders() {
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    // A relative value is treated like an unset one and gives the default.
    if (home && *home == '/')
        folders.emplace_back(home);
    else
        folders.push_back(homeFolderPath() / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // "/a::b:/c" yields /a and /c: the empty and the relative item are skipped.
    while (!list.empty()) {
        auto colon = list.find(':');
        auto item = list.substr(0, colon);
        if (item.starts_with("/"))
            folders.emplace_back(item);
        // The last item has no colon; npos + 1 would wrap to 0 and repeat the list forever.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

std::vector<DesktopEntryFile>
desktopEntryFiles(const std::vector<std::filesystem::path>& dataFolders) {
    std::set<std::string> visited;
    std::set<std::string> ids;
    std::vector<DesktopEntryFile> files;
    for (auto& folder : dataFolders)
        walk(folder / "applications", "", 0, visited, ids, files);
    return files;
}

std::string resolveProgram(const std::string& program) {
    if (program.empty())
        return program;
    std::string found;
    if (program.find('/') != std::string::npos) {
        found = program;
    } else if (gchar* inPath = g_find_program_in_path(program.c_str())) {
        found = inPath;
        g_free(inPath);
    } else {
        return program;
    }
    // A path that does not resolve, such as a dangling link, gives back the text as passed in.
    return realPath(found).value_or(program);
}

DesktopEntryReading readDesktopEntry(std::string_view data, const DesktopEntryFile& file) {
    DesktopEntryReading reading;
    // With an explicit length, validation also refuses embedded NUL bytes.
    if (!g_utf8_validate(data.data(), static_cast<gssize>(data.size()), nullptr))
        return reading;
    GKeyFile* keys = g_key_file_new();
    if (!g_key_file_load_from_data(keys, data.data(), data.size(), G_KEY_FILE_NONE, nullptr)) {
        g_key_file_unref(keys);
        return reading;
    }
    // Tested before GDesktopAppInfo is built, which would refuse a deleted entry whose program is
    // gone and so make it unusable instead of deleted.
    if (g_key_file_get_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN,
                               nullptr)) {
        g_key_file_unref(keys);
        reading.kind = DesktopEntryReading::Kind::deleted;
        return reading;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(keys);
    g_key_file_unref(keys);
    if (!info)
        return reading;
    // The cast adds no reference. The strings read through it belong to info, so they are copied
    // before the unref below.
    auto* app = G_APP_INFO(info);
    reading.kind = DesktopEntryReading::Kind::application;
    reading.entry.id = file.id;
    reading.entry.file = file.path.string();
    if (const char* name = g_app_info_get_name(app))
        reading.entry.name = name;
    if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info); wmClass && *wmClass)
        reading.entry.startupWMClass = wmClass;
    if (const char* executable = g_app_info_get_executable(app); executable && *executable)
        reading.entry.executable = resolveProgram(executable);
    reading.entry.shown = g_app_info_should_show(app);
    if (const char* categories = g_desktop_app_info_get_categories(info)) {
        gchar** list = g_strsplit(categories, ";", -1);
        // Matches whole items only: "Qt;Settings;" counts, "X-Settings-Panel" does not.
        reading.entry.isSettings = g_strv_contains(list, "Settings");
        g_strfreev(list);
    }
    g_object_unref(info);
    return reading;
}

std::optional<std::string> readDesktopEntryName(std::string_view data) {
    if (!g_utf8_validate(data.data(), static_cast<gssize>(data.size()), nullptr))
        return std::nullopt;
    GKeyFile* keys = g_key_file_new();
    std::optional<std::string> name;
    if (g_key_file_load_from_data(keys, data.data(), data.size(), G_KEY_FILE_NONE, nullptr)) {
        // A null locale means the user's current one, falling back to the untranslated Name.
        gchar* text = g_key_file_get_locale_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                                   G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr);
        if (text && *text)
            name = text;
        g_free(text);
    }
    g_key_file_unref(keys);
    return name;
}

std::optional<std::string> XdgDesktopEntries::shownName(const std::string& path) {
    auto data = readSmallRegularFile(path, maximumDesktopEntrySize);
    return data ? readDesktopEntryName(*data) : std::nullopt;
}

std::vector<DesktopEntry> XdgDesktopEntries::entries() {
    auto files = desktopEntryFiles(xdgDataFolders());
    std::lock_guard lock(mutex_);
    std::map<std::filesystem::path, Cached> next;
    std::vector<DesktopEntry> entries;
    for (auto& file : files) {
        // Taken before the read, so a change in between leaves an outdated identity and the next
        // call reads the file again.
        auto identity = fileIdentity(file.path);
        Cached cached;
        auto it = cache_.find(file.path);
        // The ID is compared too, because the same path gets another ID when the data folders
        // change.
        if (it != cache_.end() && !identity.empty() && it->second.identity == identity &&
            it->second.id == file.id) {
            // Moving out of the old cache is fine because next replaces it whole below, which also
            // drops files that are gone.
            cached = std::move(it->second);
        } else {
            cached.identity = identity;
            cached.id = file.id;
            if (auto data = readSmallRegularFile(file.path, maximumDesktopEntrySize))
                cached.reading = readDesktopEntry(*data, file);
        }
        if (cached.reading.kind == DesktopEntryReading::Kind::application)
            entries.push_back(cached.reading.entry);
        // An entry refused for a program that is missing is read again: the program may come.
        if (cached.reading.kind != DesktopEntryReading::Kind::unusable)
            next[file.path] = std::move(cached);
    }
    cache_ = std::move(next);
    return entries;
}

} // namespace platform::linux_desktop
