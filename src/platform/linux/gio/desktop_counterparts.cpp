/*
 * Finds which installed program stands in for a system place, such as the settings or the task
 * manager, and starts it. A fixed table lists the candidate desktop entries of a place; these are
 * sorted so that the programs of the running desktop come first, and the first one with a shown
 * entry in the application folders wins. Launching takes that result: without extra arguments the
 * entry is started as it is, otherwise a new command line is built from its Exec line. The place
 * check uses the same lookup, except for a few places it answers without the table.
 */
#include "platform/linux/gio/desktop_counterparts.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <map>

#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/gio/gio_launching.h"
#include "platform/session/process.h"
#include "platform/text/text.h"

namespace platform::linux_desktop {

namespace {

using Candidates = std::vector<CounterpartCandidate>;

// The order within a list matters: it decides between candidates that rank alike, so a preferred
// program must stand before its fallback. An empty desktop name ties the program to no desktop.
// The map is built on the first call and lives until the program ends, so references into it stay
// valid.
const std::map<SystemPlace, Candidates>& table() {
    static const std::map<SystemPlace, Candidates> candidates{
        {SystemPlace::aboutPage,
         {{"gnome-about-panel.desktop", "GNOME", {}},
          {"gnome-info-overview-panel.desktop", "GNOME", {}},
          {"kcm_about-distro.desktop", "KDE", {}},
          {"org.kde.kinfocenter.desktop", "KDE", {}},
          {"xfce4-about.desktop", "XFCE", {}},
          {"mate-about.desktop", "MATE", {}},
          {"lxqt-about.desktop", "LXQt", {}},
          {"cinnamon-settings-info.desktop", "X-Cinnamon", {}}}},
        {SystemPlace::systemInformation,
         {{"org.kde.kinfocenter.desktop", "KDE", {}},
          {"hardinfo2.desktop", "", {}},
          {"hardinfo.desktop", "", {}}}},
        {SystemPlace::softwareUpdate,
         {{"org.gnome.Software.desktop", "GNOME", {"--mode=updates"}},
          {"update-manager.desktop", "", {}},
          {"org.kde.discover.desktop", "KDE", {"--mode", "update"}},
          {"mintupdate.desktop", "", {}}}},
        {SystemPlace::softwareCenter,
         {{"org.gnome.Software.desktop", "GNOME", {}},
          {"org.kde.discover.desktop", "KDE", {}},
          {"mintinstall.desktop", "", {}},
          {"io.elementary.appcenter.desktop", "Pantheon", {}}}},
        {SystemPlace::settings,
         {{"org.gnome.Settings.desktop", "GNOME", {}},
          {"gnome-control-center.desktop", "GNOME", {}},
          {"systemsettings.desktop", "KDE", {}},
          {"xfce-settings-manager.desktop", "XFCE", {}},
          {"mate-control-center.desktop", "MATE", {}},
          {"lxqt-config.desktop", "LXQt", {}},
          {"cinnamon-settings.desktop", "X-Cinnamon", {}}}},
        {SystemPlace::taskManager,
         {{"org.gnome.SystemMonitor.desktop", "GNOME", {}},
          {"gnome-system-monitor.desktop", "GNOME", {}},
          {"org.kde.plasma-systemmonitor.desktop", "KDE", {}},
          {"org.kde.ksysguard.desktop", "KDE", {}},
          {"xfce4-taskmanager.desktop", "XFCE", {}},
          {"org.xfce.taskmanager.desktop", "XFCE", {}},
          {"mate-system-monitor.desktop", "MATE", {}},
          {"lxtask.desktop", "LXDE", {}},
          {"qps.desktop", "LXQt", {}}}},
    };
    return candidates;
}

// The overload follows the pointer a unique_ptr holds: unique_ptr<gchar> frees one string, while
// unique_ptr<gchar*> holds a gchar** and frees the array with all its strings.
struct Freed {
    void operator()(gchar* text) const { g_free(text); }
    void operator()(gchar** list) const { g_strfreev(list); }
};

// A field code of an Exec line stands alone in its word; it expands to nothing here.
bool isFieldCode(std::string_view word) {
    // "%U" is a field code, but "%%" is not, as '%' is missing from the letters, and neither is
    // "--file=%f", which is longer than two characters.
    return word.size() == 2 && word[0] == '%' &&
           std::string_view("fFuUdDnNickvm").find(word[1]) != std::string_view::npos;
}

// The Exec line of the entry with its field codes taken out and the arguments added, quoted
// word by word so that GIO splits it into the same argument vector; none when it cannot be
// parsed.
std::optional<std::string> commandLine(GDesktopAppInfo* info,
                                       const std::vector<std::string>& arguments) {
    // The string belongs to the info and must not be freed here.
    const char* exec = g_app_info_get_commandline(G_APP_INFO(info));
    if (!exec)
        return std::nullopt;
    gint count = 0;
    gchar** parsed = nullptr;
    // Parsing fails on an unclosed quote or a line without words, for example; there is then no
    // array to free.
    if (!g_shell_parse_argv(exec, &count, &parsed, nullptr))
        return std::nullopt;
    std::unique_ptr<gchar*, Freed> words(parsed);
    // The entry's own words keep their "%%"; an added argument's "%" is written as one.
    std::vector<std::string> argv;
    for (gint i = 0; i < count; ++i)
        if (!isFieldCode(parsed[i]))
            argv.emplace_back(parsed[i]);
    for (const auto& argument : arguments) {
        std::string escaped;
        // An argument "50%" is written "50%%", which GIO's expansion of the command line turns
        // back into "50%".
        for (char c : argument)
            escaped += c == '%' ? std::string("%%") : std::string(1, c);
        argv.push_back(std::move(escaped));
    }
    std::string line;
    for (auto& word : argv) {
        // Quoting keeps a word with spaces whole: a b becomes 'a b' and is not split in two.
        std::unique_ptr<gchar, Freed> quoted(g_shell_quote(word.c_str()));
        if (!line.empty())
            line += ' ';
        line += quoted.get();
    }
    return line;
}

} // namespace

// A place without a row in the table yields the shared empty list, so callers need no null check.
const std::vector<CounterpartCandidate>& counterpartCandidates(SystemPlace place) {
    static const Candidates none;
    auto it = table().find(place);
    return it == table().end() ? none : it->second;
}

// The order of the desktops outranks that of the table. For the settings with desktops {"KDE"},
// systemsettings.desktop moves to the front and the other six follow in table order; a desktop
// that no candidate names changes nothing.
std::vector<CounterpartCandidate> orderedCandidates(SystemPlace place,
                                                    const std::vector<std::string>& desktops) {
    const auto& all = counterpartCandidates(place);
    std::vector<CounterpartCandidate> ordered;
    std::vector<bool> taken(all.size(), false);
    for (const auto& desktop : desktops)
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!taken[i] && all[i].desktop == desktop) {
                ordered.push_back(all[i]);
                // Marking the candidate keeps it from being added again by a repeated desktop name
                // or by the final loop.
                taken[i] = true;
            }
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!taken[i])
            ordered.push_back(all[i]);
    return ordered;
}

std::optional<FoundCounterpart>
findCounterpart(SystemPlace place, const std::vector<std::filesystem::path>& applicationFolders,
                const std::vector<std::string>& desktops) {
    // Candidates of other desktops are still tried, only later, so a KDE program can serve under
    // GNOME when nothing closer is installed.
    for (const auto& candidate : orderedCandidates(place, desktops)) {
        auto file = firstShownEntry({std::string(candidate.id)}, applicationFolders, desktops);
        if (!file)
            continue;
        FoundCounterpart found{*file, {}};
        for (auto argument : candidate.arguments)
            found.arguments.emplace_back(argument);
        return found;
    }
    return std::nullopt;
}

// The result is reversed from what one might expect: none means success, and a string is the
// message of the failure.
std::optional<std::string> launchCounterpart(const FoundCounterpart& counterpart) {
    if (counterpart.arguments.empty())
        return launchDesktopEntry(counterpart.entry.string());
    GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(counterpart.entry.c_str());
    // When GIO cannot load the entry, the plain launch is tried, without the extra arguments.
    if (!entry)
        return launchDesktopEntry(counterpart.entry.string());
    auto line = commandLine(entry, counterpart.arguments);
    GError* error = nullptr;
    // Without a command line nothing is created and the error stays null, which g_clear_error
    // accepts.
    GAppInfo* info = line ? g_app_info_create_from_commandline(
                                line->c_str(), g_app_info_get_name(G_APP_INFO(entry)),
                                G_APP_INFO_CREATE_NONE, &error)
                          : nullptr;
    // The name passed above is owned by the entry, so the entry may be released only after that
    // call.
    g_object_unref(entry);
    if (!info) {
        g_clear_error(&error);
        return "The application's entry cannot be read.";
    }
    bool launched = g_app_info_launch(info, nullptr, nullptr, &error);
    g_object_unref(info);
    if (launched)
        return std::nullopt;
    // GIO may fail without setting an error, hence the fixed text. The message is copied before
    // the error that owns it is cleared.
    std::string message = error && error->message ? text::lossyUtf8(error->message)
                                                  : "The application could not be started.";
    g_clear_error(&error);
    return message;
}

// Both parameters are functions rather than lists; they are called anew at each lookup, so a
// change in what they return is seen without a new object.
DesktopSystemPlaces::DesktopSystemPlaces(Folders applicationFolders, Desktops currentDesktops)
    : folders_(std::move(applicationFolders)), desktops_(std::move(currentDesktops)) {}

DesktopSystemPlaces::DesktopSystemPlaces()
    : DesktopSystemPlaces(xdgApplicationFolders, xdgCurrentDesktops) {}

bool DesktopSystemPlaces::has(SystemPlace place) {
    switch (place) {
    case SystemPlace::dock:
        return false;
    case SystemPlace::networkLocations:
        return isExecutableFile(networkLocationsTool);
    case SystemPlace::shortcuts:
        return isExecutableFile(shortcutsTool);
    // A place the table does not list ends here too and gives false, as its candidate list is
    // empty.
    default:
        return findCounterpart(place, folders_(), desktops_()).has_value();
    }
}

} // namespace platform::linux_desktop
