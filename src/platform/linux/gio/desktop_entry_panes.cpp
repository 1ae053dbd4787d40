/*
 * Turns a settings pane identifier into a desktop entry file and launches it through GIO. The
 * identifier becomes a list of desktop-file IDs, each ID is looked up in the applications folders
 * in order, and the file found must pass readDesktopEntry and then the OnlyShowIn and NotShowIn
 * test. hasPanel and openPanel both go through panelEntry, so they apply the same rules, but each
 * call searches afresh and keeps no result.
 */
#include "platform/linux/gio/desktop_entry_panes.h"

#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <map>
#include <memory>

#include "platform/files/file_contents.h"
#include "platform/linux/gio/xdg_desktop_entries.h"

namespace platform::linux_desktop {

namespace {

// Pane identifiers with their desktop entries on this system (GNOME, KDE Plasma, Xfce); an empty
// row means the desktops have no such panel.
const std::map<std::string, std::vector<std::string>, std::less<>>& knownIdentifiers() {
    // The transparent comparator std::less<> lets candidateIDs look up a string_view without first
    // making a string.
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"com.apple.ControlCenter-Settings.extension", {"panel-preferences.desktop"}},
        // No permission exists here that a panel could grant.
        {"com.apple.preference.security?Privacy_Accessibility", {}},
        {"com.apple.LoginItems-Settings.extension",
         {"kcm_autostart.desktop", "xfce-session-settings.desktop"}},
    };
    return table;
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// A missing key gives a null list and so an empty vector: callers cannot tell an absent key from
// an empty one.
std::vector<std::string> stringList(GKeyFile* file, const char* key) {
    std::vector<std::string> values;
    gsize count = 0;
    gchar** list = g_key_file_get_string_list(file, G_KEY_FILE_DESKTOP_GROUP, key, &count, nullptr);
    for (gsize i = 0; list && i < count; ++i)
        values.emplace_back(list[i]);
    g_strfreev(list);
    return values;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The Desktop Entry rule: the first current desktop named in either list decides; with none
// named, the entry shows unless it lists where it only shows.
bool showsOn(GKeyFile* file, const std::vector<std::string>& desktops) {
    auto only = stringList(file, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
    auto notShown = stringList(file, G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN);
    // With desktops {"ubuntu", "GNOME"} and OnlyShowIn=GNOME, "ubuntu" is in neither list and
    // "GNOME" returns true; with NotShowIn=GNOME it returns false. With only OnlyShowIn=KDE no
    // desktop matches, and the non-empty list makes the result false.
    for (const auto& desktop : desktops) {
        if (contains(only, desktop))
            return true;
        if (contains(notShown, desktop))
            return false;
    }
    return only.empty();
}

} // namespace

std::vector<std::filesystem::path> xdgApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& data : xdgDataFolders())
        folders.push_back(data / "applications");
    return folders;
}

std::vector<std::string> xdgCurrentDesktops() {
    std::vector<std::string> names;
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::string text = value ? value : "";
    std::size_t start = 0;
    // For "ubuntu:GNOME" (12 characters) the first end is 6 and start becomes 7; the next search
    // finds no colon, so end is 12 and start becomes 13, which stops the loop. Empty parts, as in
    // "a::b", are skipped.
    while (start < text.size()) {
        auto end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::optional<std::filesystem::path> desktopEntryFile(const std::filesystem::path& folder,
                                                      std::string_view id) {
    // The ID becomes a path component, so a slash, "." or ".." would let the lookup leave the
    // folder. The recursive call below brings the rest of the ID through this check again.
    if (id.empty() || id.find('/') != std::string_view::npos || id == "." || id == "..")
        return std::nullopt;
    std::error_code error;
    auto direct = folder / std::string(id);
    if (std::filesystem::is_regular_file(direct, error))
        return direct;
    // Dashes are tried as folder separators from the left: "a-b-c.desktop" is looked up as
    // a/b-c.desktop, then by recursion as a/b/c.desktop, and last as a-b/c.desktop. The undivided
    // name has been tried before, so it wins.
    for (auto dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        auto prefix = std::string(id.substr(0, dash));
        if (prefix.empty() || prefix == "." || prefix == "..")
            continue;
        if (std::filesystem::is_directory(folder / prefix, error))
            if (auto found = desktopEntryFile(folder / prefix, id.substr(dash + 1)))
                return found;
    }
    return std::nullopt;
}

DesktopEntryPanes::DesktopEntryPanes(Folders applicationFolders, Desktops currentDesktops)
    : folders_(std::move(applicationFolders)), desktops_(std::move(currentDesktops)) {}

DesktopEntryPanes::DesktopEntryPanes()
    : DesktopEntryPanes(xdgApplicationFolders, xdgCurrentDesktops) {}

// An empty row differs from a missing one: it returns no IDs, so the search finds nothing, while
// an identifier without a row is itself the ID, "org.example.panel" becoming
// "org.example.panel.desktop".
std::vector<std::string> DesktopEntryPanes::candidateIDs(std::string_view identifier) {
    if (auto it = knownIdentifiers().find(identifier); it != knownIdentifiers().end())
        return it->second;
    std::string id(identifier);
    if (!id.ends_with(".desktop"))
        id += ".desktop";
    return {id};
}

std::optional<std::filesystem::path>
firstShownEntry(const std::vector<std::string>& ids,
                const std::vector<std::filesystem::path>& applicationFolders,
                const std::vector<std::string>& desktops) {
    for (const auto& id : ids) {
        // The first folder that holds an ID decides for it, even when its entry is deleted.
        std::optional<std::filesystem::path> file;
        for (const auto& folder : applicationFolders)
            if ((file = desktopEntryFile(folder, id)))
                break;
        if (!file)
            continue;
        auto data = readSmallRegularFile(*file, maximumDesktopEntrySize);
        if (!data)
            continue;
        // Only an installed application that is not deleted can be the panel.
        auto reading = readDesktopEntry(*data, {id, *file});
        if (reading.kind != DesktopEntryReading::Kind::application)
            continue;
        // The key file is loaded for the two desktop lists that showsOn reads. Text that GLib
        // cannot parse moves on to the next ID, as the failures above do.
        KeyFile keys(g_key_file_new());
        if (!g_key_file_load_from_data(keys.get(), data->data(), data->size(), G_KEY_FILE_NONE,
                                       nullptr) ||
            !showsOn(keys.get(), desktops))
            continue;
        return file;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DesktopEntryPanes::panelEntry(std::string_view identifier) {
    return firstShownEntry(candidateIDs(identifier), folders_(), desktops_());
}

bool DesktopEntryPanes::hasPanel(std::string_view identifier) {
    return panelEntry(identifier).has_value();
}

std::expected<void, Failure> DesktopEntryPanes::openPanel(std::string_view identifier) {
    auto file = panelEntry(identifier);
    if (!file)
        return std::unexpected(
            Failure::cocoa(cocoa::fileNoSuchFile, "This desktop has no such settings panel."));
    // GIO reads the file again here, so the result can be null although panelEntry accepted the
    // file, for example when it was removed in between.
    AppInfo info(g_desktop_app_info_new_from_filename(file->c_str()));
    if (!info)
        return std::unexpected(
            Failure::cocoa(cocoa::fileReadUnknown, "The settings panel's entry cannot be read."));
    GError* error = nullptr;
    if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error)) {
        std::string message = error ? error->message : "The settings panel did not start.";
        g_clear_error(&error);
        return std::unexpected(Failure::cocoa(cocoa::fileReadUnknown, message));
    }
    return {};
}

} // namespace platform::linux_desktop
