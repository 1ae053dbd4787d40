/*
 * Serves settings panes from desktop entries along two paths. A listing walks the data folders,
 * parses each entry's bytes and turns the settings panels into bundles with names and a possible
 * launch problem. A lookup turns one pane identifier into candidate IDs, takes the first whose
 * entry counts, and can start it. Both apply the same OnlyShowIn and NotShowIn rule, but the
 * listing keeps a pane hidden by it, with the reason as its problem, while the lookup passes over
 * it. Folders and desktop names come from callbacks asked again at each search, so no result
 * outlives a call.
 */
#include "platform/linux/gio/desktop_entry_panes.h"

#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <map>
#include <memory>

#include "platform/files/file_contents.h"
#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/xdg_desktop_entries.h"

namespace platform::linux_desktop {

namespace {

// Pages that the desktop's own applications show, rather than a settings panel.
std::optional<SystemPlace> placeOfPane(std::string_view identifier) {
    // The match is exact. Callers ask this before the table of known identifiers, so these two
    // pages need no row there.
    if (identifier == "com.apple.SystemProfiler.AboutExtension")
        return SystemPlace::aboutPage;
    if (identifier == "com.apple.Software-Update-Settings.extension")
        return SystemPlace::softwareUpdate;
    return std::nullopt;
}

// Pane identifiers with their desktop entries on this system, GNOME's first, then KDE Plasma's and
// Xfce's; an empty row means the desktops have no such panel.
const std::map<std::string, std::vector<std::string>, std::less<>>& knownIdentifiers() {
    // Built once, at the first call. An empty row is not the same as no row: an identifier with an
    // empty row has no candidates, while one missing from the table is tried as a desktop-file ID.
    // The transparent comparison lets a string_view be looked up without a copy.
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"com.apple.Desktop-Settings.extension",
         {"gnome-multitasking-panel.desktop", "panel-preferences.desktop"}},
        {"com.apple.Network-Settings.extension",
         {"gnome-network-panel.desktop", "kcm_networkmanagement.desktop",
          "nm-connection-editor.desktop"}},
        {"com.apple.ControlCenter-Settings.extension", {"panel-preferences.desktop"}},
        // No permission exists here that a panel could grant.
        {"com.apple.preference.security?Privacy_Automation", {}},
        {"com.apple.preference.security?Privacy_Accessibility", {}},
        {"com.apple.LoginItems-Settings.extension",
         {"kcm_autostart.desktop", "xfce-session-settings.desktop"}},
    };
    return table;
}

// Deleters for the two owning pointers below; unique_ptr does not call them for null, so a failed
// GIO constructor needs no special care.
struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// Owns one string allocated by GLib. Null is allowed and means that the call gave nothing; copying
// is off because two owners would free the same text twice.
struct Strings {
    explicit Strings(gchar* value) : text(value) {}
    ~Strings() { g_free(text); }
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;
    gchar* text;
};
// The same ownership for a null-terminated array of strings: the array and its strings are freed
// together, and null is allowed.
struct StringList {
    explicit StringList(gchar** value) : list(value) {}
    ~StringList() { g_strfreev(list); }
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    gchar** list;
};

// Reads from the "Desktop Entry" group without translation. A missing key gives none but an empty
// value gives an empty string, so callers that need a real value also test for empty.
std::optional<std::string> keyText(GKeyFile* file, const char* key) {
    Strings value(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
    return value.text ? std::optional<std::string>(value.text) : std::nullopt;
}

// A null list, which is what an absent key gives, contains nothing. Names are compared whole and
// with case.
bool listContains(gchar** list, const std::string& value) {
    return list && g_strv_contains(list, value.c_str());
}

// Which list a desktop's panels come under: "Settings" among the Categories (GNOME's and Xfce's),
// or a KDE module, which names the settings application it belongs to.
bool isSettingsPanel(GKeyFile* file) {
    // The length is not asked for because the array ends in null. With
    // "Categories=GNOME;Settings;" the second item matches; "X-GNOME-Settings-Panel" alone would
    // not, since only whole items count.
    StringList categories(g_key_file_get_string_list(
        file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_CATEGORIES, nullptr, nullptr));
    return listContains(categories.list, "Settings") ||
           keyText(file, "X-KDE-AliasFor") == "systemsettings";
}

// The program that GIO looked for and did not find: TryExec's, else Exec's first word. None
// when the programs are there; nothing at all (the outer none) when Exec cannot be parsed,
// whatever TryExec names.
std::optional<std::optional<std::string>> missingProgram(GKeyFile* file) {
    // Exec is parsed before TryExec is looked at, so a broken Exec line ends the search first. Its
    // program is only noted here and is looked for after TryExec's, so when both are missing
    // TryExec's is the one named.
    std::optional<std::string> program;
    if (auto exec = keyText(file, G_KEY_FILE_DESKTOP_KEY_EXEC); exec && !exec->empty()) {
        gint count = 0;
        gchar** words = nullptr;
        // Splitting by shell quoting rather than at spaces keeps a quoted path whole: "/opt/My
        // App/panel" %u gives /opt/My App/panel as the first word. Nothing is executed. The array
        // is set only on success, so it gets its owner after this test.
        if (!g_shell_parse_argv(exec->c_str(), &count, &words, nullptr))
            return std::nullopt;
        StringList argv(words);
        if (count < 1)
            return std::nullopt;
        program = argv.list[0];
    }
    // The search accepts a bare name, found through PATH, or an absolute path. It returns a newly
    // allocated path, which Strings frees, or null when there is no such executable.
    if (auto tryExec = keyText(file, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC); tryExec && !tryExec->empty())
        if (Strings found(g_find_program_in_path(tryExec->c_str())); !found.text)
            return std::optional<std::string>(*tryExec);
    if (program)
        if (Strings found(g_find_program_in_path(program->c_str())); !found.text)
            return program;
    // The outer value is present and the inner one is empty: Exec gave no parse error and no
    // program is missing.
    return std::optional<std::string>();
}

// The key that keeps the entry off these desktops, as its line is written; none when it shows.
// The Desktop Entry rule: the first desktop named in either list decides; with none named, an
// entry that lists where it only shows does not show.
std::optional<std::string> hidingLine(GKeyFile* file, GDesktopAppInfo* info,
                                      const std::vector<std::string>& desktops) {
    // An absent key must give null, not an empty list, because the last test of this function
    // reads a non-null OnlyShowIn as a restriction. Both calls below return a new list that the
    // caller frees, so either result can go to a StringList.
    auto list = [&](const char* key) {
        if (!g_key_file_has_key(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr))
            return static_cast<gchar**>(nullptr);
        return info ? g_desktop_app_info_get_string_list(info, key, nullptr)
                    : g_key_file_get_string_list(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr,
                                                 nullptr);
    };
    // Takes the raw value rather than the split list, so the message repeats the entry's text,
    // such as "OnlyShowIn=GNOME;Unity;".
    auto line = [&](const char* key) {
        Strings raw(g_key_file_get_value(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
        return std::string(key) + "=" + (raw.text ? raw.text : "");
    };
    StringList only(list(G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN));
    StringList notShown(list(G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN));
    // The order of the desktops matters. For ubuntu then GNOME, an entry with OnlyShowIn=GNOME;
    // and NotShowIn=ubuntu; is hidden, because ubuntu is met first. For one desktop named in both
    // lists, OnlyShowIn is tested first and the entry shows.
    for (const auto& desktop : desktops) {
        if (listContains(only.list, desktop))
            return std::nullopt;
        if (listContains(notShown.list, desktop))
            return line(G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN);
    }
    // Reached when no current desktop is in either list, which includes an empty list of desktops.
    // Then an entry with only NotShowIn, or with neither key, shows.
    if (only.list)
        return line(G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
    return std::nullopt;
}

// What the settings-extension rules read of a panel: it opens by its identifier.
PlistValue::Dictionary paneAttributes() {
    return {
        {"EXExtensionPointIdentifier", PlistValue::string("com.apple.Settings.extension.ui")},
        {"SettingsExtensionAttributes",
         PlistValue::dictionary(
             {{"allowsXAppleSystemPreferencesURLScheme", PlistValue::boolean(true)}})},
    };
}

} // namespace

// Each early return leaves the kind at "other" unless the entry is marked deleted. A missing
// program or a hiding key does not stop the reading: the pane is still returned, with that text as
// its launch problem.
PaneEntryReading readPaneEntry(std::string_view data, const DesktopEntryFile& file,
                               const std::vector<std::string>& desktops) {
    PaneEntryReading reading;
    // Checked before parsing, so the names put into the bundle come from valid UTF-8. With a
    // length given, GLib also refuses data that holds a zero byte.
    if (!g_utf8_validate(data.data(), static_cast<gssize>(data.size()), nullptr))
        return reading;
    KeyFile keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), data.data(), data.size(),
                                   G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
        return reading;
    // Tested before the type and the categories, so an entry holding nothing but Hidden=true is
    // still reported as deleted. A missing or unreadable value counts as false.
    if (g_key_file_get_boolean(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN,
                               nullptr)) {
        reading.kind = PaneEntryReading::Kind::deleted;
        return reading;
    }
    if (keyText(keys.get(), G_KEY_FILE_DESKTOP_KEY_TYPE) != G_KEY_FILE_DESKTOP_TYPE_APPLICATION ||
        !isSettingsPanel(keys.get()))
        return reading;

    // GIO gives null for more than one reason, a missing program among them. The branch below
    // works out which it was.
    AppInfo info(g_desktop_app_info_new_from_keyfile(keys.get()));
    std::optional<std::string> problem;
    if (!info) {
        // Two cases end here as no pane: Exec could not be parsed (outer none), or the programs
        // are there and GIO refused the entry for some other reason (inner none).
        auto missing = missingProgram(keys.get());
        if (!missing || !*missing)
            return reading;
        problem = "This pane's program “" + **missing + "” is not installed.";
    } else if (auto line = hidingLine(keys.get(), info.get(), desktops)) {
        problem = "This pane is not shown in this desktop (" + *line + ").";
    }

    // From here the entry is a pane. The ID and path are taken from the walk's record of the file,
    // not from the entry's text.
    auto& bundle = reading.bundle;
    bundle.bundleIdentifier = file.id;
    bundle.bundleURL = Url::fileURLWithPath(file.path.string());
    PlistValue::Dictionary information{
        {"EXAppExtensionAttributes", PlistValue::dictionary(paneAttributes())}};
    PlistValue::Dictionary localized;
    // The untranslated name goes into the plain dictionary and the one for the user's locale into
    // the localized dictionary. With Name=Sound and Name[de]=Klang in a German locale, they hold
    // "Sound" and "Klang". Without a Name key neither dictionary gets one.
    if (auto name = keyText(keys.get(), G_KEY_FILE_DESKTOP_KEY_NAME))
        information.emplace("CFBundleName", PlistValue::string(*name));
    // A null locale means the current one. When no translation fits, GLib falls back to the plain
    // Name, so the localized dictionary is filled in that case too.
    if (Strings name(g_key_file_get_locale_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP,
                                                  G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr));
        name.text)
        localized.emplace("CFBundleName", PlistValue::string(name.text));
    bundle.infoDictionary = std::move(information);
    bundle.localizedInfoDictionary = std::move(localized);
    bundle.launchProblem = std::move(problem);
    reading.kind = PaneEntryReading::Kind::pane;
    return reading;
}

DesktopEntrySettingsPanes::DesktopEntrySettingsPanes(DataFolders dataFolders,
                                                     Desktops currentDesktops)
    : dataFolders_(std::move(dataFolders)), desktops_(std::move(currentDesktops)) {}

DesktopEntrySettingsPanes::DesktopEntrySettingsPanes()
    : DesktopEntrySettingsPanes(xdgDataFolders, xdgCurrentDesktops) {}

// One unusable entry never fails the listing; it is left out.
std::vector<PaneBundle> DesktopEntrySettingsPanes::panels() {
    std::vector<PaneBundle> bundles;
    // Asked once per listing, so that every entry is judged against the same desktop names.
    auto desktops = desktops_();
    for (const auto& file : desktopEntryFiles(dataFolders_())) {
        // The size limit bounds what is read for one entry; a file that gives no data is skipped.
        auto data = readSmallRegularFile(file.path.string(), maximumDesktopEntrySize);
        if (!data)
            continue;
        auto reading = readPaneEntry(*data, file, desktops);
        if (reading.kind == PaneEntryReading::Kind::pane)
            bundles.push_back(std::move(reading.bundle));
    }
    return bundles;
}

std::vector<PaneBundle> DesktopEntrySettingsPanes::bundlesInFolder(std::string_view folderPath,
                                                                   std::string_view extension) {
    // Both strings must match exactly; another spelling of the same folder gives an empty list.
    if (folderPath != settingsExtensionsFolder || extension != settingsExtensionExtension)
        return {};
    return panels();
}

// Lists all the panels again and compares their URLs, so each call costs a full walk. It finds
// only what a listing would contain at that moment: the URL of an ordinary application's entry
// gives none.
std::optional<PaneBundle> DesktopEntrySettingsPanes::bundleAt(const Url& url) {
    if (!url.isFileURL())
        return std::nullopt;
    // The list is a temporary that lives until the loop ends, so the matching bundle can be moved
    // out of it.
    for (auto& bundle : panels())
        if (bundle.bundleURL == url)
            return std::move(bundle);
    return std::nullopt;
}

std::int32_t DesktopEntrySettingsPanes::settingsArchitecture() {
    // The settings programs run as this program does: nothing here is translated.
#if defined(__aarch64__)
    return cpuTypeArm64;
#else
    // Every target other than 64-bit ARM gets this value.
    return cpuTypeX86_64;
#endif
}

std::optional<ContentType> DesktopEntrySettingsPanes::contentType(std::string_view) {
    return std::nullopt;
}

std::vector<std::filesystem::path> xdgApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& data : xdgDataFolders())
        folders.push_back(data / "applications");
    return folders;
}

// Splits at colons: "ubuntu:GNOME" gives "ubuntu" and "GNOME". An unset or empty variable gives no
// names, and then an entry with an OnlyShowIn list is hidden.
std::vector<std::string> xdgCurrentDesktops() {
    std::vector<std::string> names;
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::string text = value ? value : "";
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        // Skips the empty names that a leading or doubled colon would give.
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Tries the plain file name first, then each dash as a folder boundary, from the left. For
// "kde-foo-bar.desktop" the order is kde-foo-bar.desktop, kde/foo-bar.desktop,
// kde/foo/bar.desktop, kde-foo/bar.desktop. The recursion ends because each step passes on a
// shorter ID.
std::optional<std::filesystem::path> desktopEntryFile(const std::filesystem::path& folder,
                                                      std::string_view id) {
    // An ID is one file name, not a path. Refusing slashes and the dot names here, and dot
    // prefixes below, keeps the search from leaving the folder.
    if (id.empty() || id.find('/') != std::string_view::npos || id == "." || id == "..")
        return std::nullopt;
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code error;
    auto direct = folder / std::string(id);
    if (std::filesystem::is_regular_file(direct, error))
        return direct;
    for (auto dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        auto prefix = std::string(id.substr(0, dash));
        if (prefix.empty() || prefix == "." || prefix == "..")
            continue;
        // A sub-folder that exists but does not hold the rest of the ID does not end the search;
        // the next dash is tried.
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

// The IDs come from the first source that knows the identifier: a place's counterparts, the known
// table, or the identifier itself.
std::vector<std::string> DesktopEntryPanes::candidateIDs(std::string_view identifier) {
    if (auto place = placeOfPane(identifier)) {
        std::vector<std::string> ids;
        // These are in table order and without their arguments, which is why finding and opening a
        // place goes through findCounterpart instead.
        for (const auto& candidate : counterpartCandidates(*place))
            ids.emplace_back(candidate.id);
        return ids;
    }
    if (auto it = knownIdentifiers().find(identifier); it != knownIdentifiers().end())
        return it->second;
    // The suffix is added only when absent, so "gnome-sound-panel" and "gnome-sound-panel.desktop"
    // give the same single ID.
    std::string id(identifier);
    if (!id.ends_with(".desktop"))
        id += ".desktop";
    return {id};
}

std::optional<std::filesystem::path>
firstShownEntry(const std::vector<std::string>& ids,
                const std::vector<std::filesystem::path>& applicationFolders,
                const std::vector<std::string>& desktops) {
    // The order of the IDs outweighs that of the folders: the first ID in the last folder is
    // preferred to the second ID in the first folder.
    for (const auto& id : ids) {
        // The first folder that holds an ID decides for it, even when its entry is deleted.
        std::optional<std::filesystem::path> file;
        for (const auto& folder : applicationFolders)
            if ((file = desktopEntryFile(folder, id)))
                break;
        // A candidate that fails this or a later test gives way to the next ID; later folders are
        // not searched for the same ID.
        if (!file)
            continue;
        auto data = readSmallRegularFile(*file, maximumDesktopEntrySize);
        if (!data)
            continue;
        // Only an installed application that is not deleted can be the panel.
        auto reading = readDesktopEntry(*data, {id, *file});
        if (reading.kind != DesktopEntryReading::Kind::application)
            continue;
        // Parsed a second time because the hiding rule needs the key file itself. No translations
        // are kept, as only the two desktop lists are read, and the null info makes them come from
        // the key file.
        KeyFile keys(g_key_file_new());
        if (!g_key_file_load_from_data(keys.get(), data->data(), data->size(), G_KEY_FILE_NONE,
                                       nullptr) ||
            hidingLine(keys.get(), nullptr, desktops))
            continue;
        return file;
    }
    return std::nullopt;
}

// A place is searched through its counterparts, which puts those of the current desktops first;
// other identifiers keep the order of their candidates.
std::optional<std::filesystem::path> DesktopEntryPanes::panelEntry(std::string_view identifier) {
    if (auto place = placeOfPane(identifier)) {
        auto found = findCounterpart(*place, folders_(), desktops_());
        return found ? std::optional(found->entry) : std::nullopt;
    }
    return firstShownEntry(candidateIDs(identifier), folders_(), desktops_());
}

// The entry found is not kept: openPanel searches again, so it can still fail after a true answer
// here.
bool DesktopEntryPanes::hasPanel(std::string_view identifier) {
    return panelEntry(identifier).has_value();
}

// Nothing found is reported as fileNoSuchFile; an entry that was found but cannot be loaded or
// started is reported as fileReadUnknown.
std::expected<void, Failure> DesktopEntryPanes::openPanel(std::string_view identifier) {
    if (auto place = placeOfPane(identifier)) {
        // Asks for the whole counterpart rather than panelEntry's path, because the launch also
        // needs the arguments that select the page.
        auto found = findCounterpart(*place, folders_(), desktops_());
        if (!found)
            return std::unexpected(
                Failure::cocoa(cocoa::fileNoSuchFile, "This desktop has no such settings panel."));
        if (auto failure = launchCounterpart(*found))
            return std::unexpected(Failure::cocoa(cocoa::fileReadUnknown, *failure));
        return {};
    }
    auto file = panelEntry(identifier);
    if (!file)
        return std::unexpected(
            Failure::cocoa(cocoa::fileNoSuchFile, "This desktop has no such settings panel."));
    // The file is read afresh here and may have changed since the search, so a null result has its
    // own failure.
    AppInfo info(g_desktop_app_info_new_from_filename(file->c_str()));
    if (!info)
        return std::unexpected(
            Failure::cocoa(cocoa::fileReadUnknown, "The settings panel's entry cannot be read."));
    GError* error = nullptr;
    // Started with no files and no launch context.
    if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error)) {
        // The message is copied before the error that owns it is freed.
        std::string message = error ? error->message : "The settings panel did not start.";
        g_clear_error(&error);
        return std::unexpected(Failure::cocoa(cocoa::fileReadUnknown, message));
    }
    return {};
}

} // namespace platform::linux_desktop
