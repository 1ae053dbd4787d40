/*
 * Each test builds a throwaway tree of desktop entries and stub programs, points the XDG
 * variables, PATH and the language at it, and asks the lookup classes what they make of it.
 * Entries are written first and read afterwards through bundles() or problems(), which list the
 * folder anew at each call, so a test can change the tree between two listings. The first four
 * tests cover listing: what counts as a panel, why one cannot open here, and how the user's copy
 * beats the system's. The last covers the other direction, from a fixed identifier to a desktop's
 * own panel, and launches one for real.
 */
#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "menu/settings_pane_provider.h"
#include "platform/linux/gio/desktop_entry_panes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "system/settings_pane_availability.h"

using menu::SettingsPaneProvider;
using platform::PaneBundle;
using platform::PlistValue;
using platform::Url;
using platform::linux_desktop::DesktopEntryPanes;
using platform::linux_desktop::DesktopEntrySettingsPanes;
using ::testing::ElementsAre;

namespace {

// The folder name under which all desktop panels are listed; the first test checks that another
// folder yields nothing.
const std::string extensions(platform::settingsExtensionsFolder);

// A user folder and a system folder of desktop entries, with fake programs on PATH, on a desktop
// with two names.
class DesktopEntrySettingsPanesTest : public ::testing::Test {
protected:
    // The data folders and PATH lead only into the temporary root, so panels and programs
    // installed on the machine cannot change a result. The language is German so that a Name[de]
    // line has something to match.
    DesktopEntrySettingsPanesTest()
        : dataHome_("XDG_DATA_HOME", (root_.path() / "home").string()),
          dataDirs_("XDG_DATA_DIRS", (root_.path() / "system").string()),
          path_("PATH", (root_.path() / "bin").string()),
          desktop_("XDG_CURRENT_DESKTOP", "ubuntu:GNOME"), language_("LANGUAGE", "de") {
        // Both settings programs exist from the start; an entry that runs one of them has no
        // launch problem unless the test gives it another reason.
        program("gnome-control-center");
        program("systemsettings");
    }

    // Puts an executable stub on PATH. Run by its path, the script creates an empty file next to
    // itself, bin/gnome-control-center.ran for instance, which is how a test sees whether
    // something was launched. It uses only shell builtins because PATH holds nothing but these
    // stubs.
    void program(const std::string& name) {
        auto path = root_.write("bin/" + name, "#!/bin/sh\n: > \"$0.ran\"\n");
        // Without the execute bits the file would not count as an installed program.
        chmod(path.c_str(), 0755);
    }
    // The folder is "home" or "system", matching the two data variables. The id may contain a
    // subfolder, as in kde/kcm_keys.desktop. Returns the path of the written file.
    std::filesystem::path entry(const std::string& folder, const std::string& id,
                                const std::string& body) {
        return root_.write(folder + "/applications/" + id, body);
    }
    // A GNOME panel entry with these further lines.
    static std::string panel(const std::string& name, const std::string& more = "",
                             const std::string& exec = "gnome-control-center network") {
        // The further lines come last and so still belong to the [Desktop Entry] group, which lets
        // a test add any key, such as TryExec or OnlyShowIn, without repeating the rest.
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
               "\nCategories=GNOME;GTK;Settings;X-GNOME-Settings-Panel;\n" + more;
    }
    std::vector<PaneBundle> bundles() { return panes_.bundlesInFolder(extensions, "appex"); }
    // Maps each listed entry to the reason it cannot open, or to nullopt when it can. An entry
    // that is not listed at all has no key, so comparing the whole map also checks which entries
    // were left out.
    std::map<std::string, std::optional<std::string>> problems() {
        std::map<std::string, std::optional<std::string>> result;
        for (auto& bundle : bundles())
            result[*bundle.bundleIdentifier] = bundle.launchProblem;
        return result;
    }

    // Declared first because the environment members take their paths from it, and members are
    // built in the order of declaration.
    TempDir root_;
    ScopedEnv dataHome_, dataDirs_, path_, desktop_, language_;
    // Comes after the environment members, so it is built when the variables are already set and
    // destroyed before they are restored.
    DesktopEntrySettingsPanes panes_;
};

// Follows one panel through everything that reads it: the listing, the availability rules, the
// display name and the lookup by URL. NoDisplay=true does not keep it out of the list.
TEST_F(DesktopEntrySettingsPanesTest, APanelIsASettingsExtensionThatOpensByItsID) {
    auto file = entry("system", "gnome-network-panel.desktop",
                      panel("Network", "Name[de]=Netzwerk\nNoDisplay=true\n"));
    auto found = bundles();
    ASSERT_EQ(found.size(), 1u);
    auto& bundle = found[0];
    EXPECT_EQ(bundle.bundleIdentifier, "gnome-network-panel.desktop");
    EXPECT_EQ(bundle.bundleURL, Url::fileURLWithPath(file.string()));
    // A desktop entry is a text file, so there are no architectures to report.
    EXPECT_EQ(bundle.executableArchitectures, std::nullopt);
    EXPECT_EQ(bundle.launchProblem, std::nullopt);
    ASSERT_TRUE(bundle.infoDictionary);
    EXPECT_EQ(bundle.infoDictionary->at("CFBundleName"), PlistValue::string("Network"));
    ASSERT_TRUE(bundle.localizedInfoDictionary);
    EXPECT_EQ(bundle.localizedInfoDictionary->at("CFBundleName"), PlistValue::string("Netzwerk"));
    // What the lists and the availability rules read of it.
    EXPECT_TRUE(SettingsPaneProvider::isSettingsExtension(bundle));
    // A default Resolution carries no reason, which here means that the pane is available.
    EXPECT_EQ(bridges::SettingsPaneAvailability::resolvePane(bundle),
              bridges::SettingsPaneAvailability::Resolution{});
    EXPECT_EQ(SettingsPaneProvider::displayName(bundle), "Netzwerk");
    EXPECT_EQ(SettingsPaneProvider::resolve(bundle), SettingsPaneProvider::Resolution{});
    // The URL a listing gives must lead back to the same pane, while a path with no entry behind
    // it gives nullopt instead of a bundle.
    EXPECT_EQ(panes_.bundleAt(bundle.bundleURL)->bundleIdentifier, bundle.bundleIdentifier);
    EXPECT_EQ(panes_.bundleAt(Url::fileURLWithPath("/nowhere.desktop")), std::nullopt);
    // No other folder holds panels, and the desktop declares no uniform types.
    EXPECT_TRUE(panes_.bundlesInFolder(extensions, "prefPane").empty());
    EXPECT_TRUE(panes_.bundlesInFolder("/Library/PreferencePanes", "prefPane").empty());
    EXPECT_EQ(panes_.contentType("public.folder"), std::nullopt);
    // Listing runs nothing.
    EXPECT_FALSE(std::filesystem::exists(root_.path() / "bin/gnome-control-center.ran"));
}

// Covers the reasons a listed pane may be unavailable, and their precedence: a missing TryExec
// program is named before a missing Exec program, and the desktop's names are tried in the order
// of XDG_CURRENT_DESKTOP.
TEST_F(DesktopEntrySettingsPanesTest, EachReasonNamesWhatStandsInTheWay) {
    entry("system", "try.desktop", panel("Try", "TryExec=missing-tool\n"));
    // Only the first word of Exec is the program, so the message names absent-panel and leaves out
    // the quoted argument.
    entry("system", "exec.desktop", panel("Exec", "", "absent-panel --page 'a b'"));
    entry("system", "both.desktop", panel("Both", "TryExec=gone-too\n", "absent-panel"));
    entry("system", "kde-only.desktop", panel("KDE only", "OnlyShowIn=KDE;XFCE;\n"));
    entry("system", "not-gnome.desktop", panel("Not GNOME", "NotShowIn=GNOME;\n"));
    // The first desktop name that either list holds decides.
    entry("system", "ubuntu.desktop", panel("Ubuntu", "NotShowIn=GNOME;\nOnlyShowIn=ubuntu;\n"));
    // With the desktop ubuntu:GNOME, "ubuntu" is tried first and stands in NotShowIn, so the pane
    // is refused although GNOME stands in OnlyShowIn. The entry before it is the mirror image and
    // is shown.
    entry("system", "not-ubuntu.desktop",
          panel("Not Ubuntu", "NotShowIn=ubuntu;\nOnlyShowIn=GNOME;\n"));
    entry("system", "gnome.desktop", panel("GNOME", "OnlyShowIn=GNOME;\n"));
    // An Exec that cannot be parsed makes no pane, whatever TryExec names.
    entry("system", "unparsable.desktop", panel("Unparsable", "", "absent-panel 'open"));
    entry("system", "unparsable-try.desktop",
          panel("Unparsable Try", "TryExec=gone-too\n", "absent-panel 'open"));
    std::map<std::string, std::optional<std::string>> expected{
        {"try.desktop", "This pane's program “missing-tool” is not installed."},
        {"exec.desktop", "This pane's program “absent-panel” is not installed."},
        {"both.desktop", "This pane's program “gone-too” is not installed."},
        {"kde-only.desktop", "This pane is not shown in this desktop (OnlyShowIn=KDE;XFCE;)."},
        {"not-gnome.desktop", "This pane is not shown in this desktop (NotShowIn=GNOME;)."},
        {"ubuntu.desktop", std::nullopt},
        {"not-ubuntu.desktop", "This pane is not shown in this desktop (NotShowIn=ubuntu;)."},
        {"gnome.desktop", std::nullopt},
    };
    // The two unparsable entries are missing from the expected map, so this also proves that they
    // are not listed.
    EXPECT_EQ(problems(), expected);
    // The provider must pass the reason on unchanged, and pass on none where there is none.
    for (auto& bundle : bundles())
        EXPECT_EQ(SettingsPaneProvider::resolve(bundle).reason, bundle.launchProblem);
    // Without any desktop name, only the entries that name none where they only show count.
    ScopedEnv noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    auto bare = problems();
    EXPECT_EQ(bare["not-gnome.desktop"], std::nullopt);
    EXPECT_EQ(bare["gnome.desktop"], "This pane is not shown in this desktop (OnlyShowIn=GNOME;).");
    // A program installed meanwhile counts at the next listing.
    program("missing-tool");
    // The desktop name is still unset here, which does not matter to try.desktop because it names
    // no desktop.
    EXPECT_EQ(problems()["try.desktop"], std::nullopt);
}

// Tells panels from other entries by their categories or by the KDE alias, and checks the
// identifiers they get.
TEST_F(DesktopEntrySettingsPanesTest, WhichEntriesArePanels) {
    entry("system", "gnome-sound-panel.desktop", panel("Sound", "NoDisplay=true\n"));
    entry("system", "kcm_mouse.desktop",
          "[Desktop Entry]\nType=Application\nName=Mouse\nExec=systemsettings kcm_mouse\n"
          "X-KDE-AliasFor=systemsettings\nNoDisplay=true\n");
    // The file lies in a subfolder, and its identifier joins the parts with a dash:
    // kde/kcm_keys.desktop becomes kde-kcm_keys.desktop.
    entry("system", "kde/kcm_keys.desktop",
          "[Desktop Entry]\nType=Application\nName=Keys\nExec=systemsettings kcm_keys\n"
          "X-KDE-AliasFor=systemsettings\n");
    entry("system", "xfce-display-settings.desktop",
          "[Desktop Entry]\nType=Application\nName=Display\nExec=gnome-control-center\n"
          "Categories=XFCE;GTK;Settings;DesktopSettings;X-XFCE-SettingsDialog;\n");
    // Not panels: another application, another alias, a link, garbage, bytes that are no
    // UTF-8, and a panel of another kind of entry.
    entry("system", "editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=gnome-control-center\n"
          "Categories=Utility;\n");
    // Has the same alias key as the KDE panels above, so only the value systemsettings makes the
    // difference.
    entry("system", "kcm_other.desktop",
          "[Desktop Entry]\nType=Application\nName=Other\nExec=systemsettings\n"
          "X-KDE-AliasFor=otherapp\n");
    entry("system", "link.desktop",
          "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com/\n"
          "Categories=Settings;\n");
    entry("system", "garbage.desktop", "garbage\n\x01\xff\n[[[");
    // The byte E9 would begin a longer sequence in UTF-8, but a plain "s" follows it, so the text
    // is invalid even though the rest of the entry describes a proper panel.
    entry("system", "latin1.desktop", panel("R\xe9seau"));
    // The keys would make a panel if they stood in the [Desktop Entry] group.
    entry("system", "group.desktop",
          "[Other Group]\nType=Application\nName=Group\n"
          "Exec=gnome-control-center\nCategories=Settings;\n");
    std::vector<std::string> ids;
    for (auto& bundle : bundles())
        ids.push_back(*bundle.bundleIdentifier);
    // ElementsAre compares the order too, so the listing has to come out sorted like this.
    EXPECT_THAT(ids, ElementsAre("gnome-sound-panel.desktop", "kcm_mouse.desktop",
                                 "kde-kcm_keys.desktop", "xfce-display-settings.desktop"));
}

TEST_F(DesktopEntrySettingsPanesTest, TheUsersEntryOverridesOrDeletesTheSystems) {
    entry("system", "gnome-sound-panel.desktop", panel("Sound"));
    // The user's copy replaces the system's as a whole, its OnlyShowIn included: the pane becomes
    // unavailable although the system's entry would open here.
    entry("home", "gnome-sound-panel.desktop", panel("My Sound", "OnlyShowIn=KDE;\n"));
    entry("system", "gnome-power-panel.desktop", panel("Power"));
    // A deleted entry is never listed, not even as unavailable, and masks the system's copy.
    entry("home", "gnome-power-panel.desktop", panel("Power", "Hidden=true\n"));
    entry("system", "gnome-info-overview-panel.desktop", panel("About"));
    // This copy has no panel categories and would not be listed on its own account. It must still
    // mask the system's entry, so masking has to go by identifier before entries are sorted into
    // panels and others.
    entry("home", "gnome-info-overview-panel.desktop",
          "[Desktop Entry]\nType=Application\nName=About\nExec=gnome-control-center\n"
          "Hidden=true\n");
    auto found = bundles();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].bundleIdentifier, "gnome-sound-panel.desktop");
    EXPECT_EQ(found[0].infoDictionary->at("CFBundleName"), PlistValue::string("My Sound"));
    EXPECT_EQ(found[0].launchProblem, "This pane is not shown in this desktop (OnlyShowIn=KDE;).");
}

// Checks the mapping from identifiers to candidate entries as plain data first, then the choice
// among installed candidates, and last the launch itself.
TEST_F(DesktopEntrySettingsPanesTest, FixedIdentifiersStandForTheirDesktopsPanels) {
    struct Row {
        const char* identifier;
        std::vector<std::string> candidates;
    };
    std::vector<Row> table{
        {"com.apple.SystemProfiler.AboutExtension",
         {"gnome-about-panel.desktop", "gnome-info-overview-panel.desktop",
          "kcm_about-distro.desktop", "org.kde.kinfocenter.desktop", "xfce4-about.desktop",
          "mate-about.desktop", "lxqt-about.desktop", "cinnamon-settings-info.desktop"}},
        {"com.apple.Software-Update-Settings.extension",
         {"org.gnome.Software.desktop", "update-manager.desktop", "org.kde.discover.desktop",
          "mintupdate.desktop"}},
        {"com.apple.Desktop-Settings.extension",
         {"gnome-multitasking-panel.desktop", "panel-preferences.desktop"}},
        {"com.apple.Network-Settings.extension",
         {"gnome-network-panel.desktop", "kcm_networkmanagement.desktop",
          "nm-connection-editor.desktop"}},
        {"com.apple.ControlCenter-Settings.extension", {"panel-preferences.desktop"}},
        {"com.apple.preference.security?Privacy_Automation", {}},
        {"gnome-sound-panel", {"gnome-sound-panel.desktop"}},
        {"gnome-sound-panel.desktop", {"gnome-sound-panel.desktop"}},
    };
    // The candidates are compared in order, because the first one that fits the desktop is taken.
    // An identifier outside the fixed ones stands for the entry of that name, with .desktop added
    // when it is lacking.
    for (const auto& row : table) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(DesktopEntryPanes::candidateIDs(row.identifier), row.candidates);
    }

    // Each desktop's own entries, as Debian ships them, and the connection editor everywhere.
    entry("system", "gnome-network-panel.desktop", panel("Network", "OnlyShowIn=GNOME;\n"));
    entry("system", "kcm_networkmanagement.desktop",
          "[Desktop Entry]\nType=Application\nName=Connections\nExec=systemsettings "
          "kcm_networkmanagement\nOnlyShowIn=KDE;\nX-KDE-AliasFor=systemsettings\n");
    entry("system", "nm-connection-editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Advanced Network Configuration\n"
          "Exec=gnome-control-center\nCategories=GNOME;GTK;Settings;X-GNOME-NetworkSettings;\n");
    DesktopEntryPanes lookup;
    // One lookup object serves all three desktops, so the desktop's name must be read at each call
    // and not kept from construction. On XFCE the first two candidates are ruled out by
    // OnlyShowIn, which leaves the third.
    auto network = [&](const char* desktop) {
        ScopedEnv current("XDG_CURRENT_DESKTOP", desktop);
        auto found = lookup.panelEntry("com.apple.Network-Settings.extension");
        return found ? found->filename().string() : std::string();
    };
    EXPECT_EQ(network("ubuntu:GNOME"), "gnome-network-panel.desktop");
    EXPECT_EQ(network("KDE"), "kcm_networkmanagement.desktop");
    EXPECT_EQ(network("XFCE"), "nm-connection-editor.desktop");
    // The automation permission has no panel anywhere, whatever is installed.
    entry("system", "com.apple.preference.security?Privacy_Automation.desktop", panel("Auto"));
    // An entry named exactly like the identifier is installed, yet the empty candidate list wins.
    EXPECT_FALSE(lookup.hasPanel("com.apple.preference.security?Privacy_Automation"));
    // A listed pane opens by its own identifier, through GIO and without a shell.
    entry("system", "gnome-sound-panel.desktop", panel("Sound", "", "gnome-control-center sound"));
    auto sound = bundles();
    auto row = std::find_if(sound.begin(), sound.end(), [](const PaneBundle& bundle) {
        return bundle.bundleIdentifier == "gnome-sound-panel.desktop";
    });
    ASSERT_NE(row, sound.end());
    ASSERT_TRUE(lookup.openPanel(*row->bundleIdentifier));
    auto ran = root_.path() / "bin/gnome-control-center.ran";
    // The launched stub runs in its own process, so its mark may appear late; the loop waits at
    // most 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(ran); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(ran));
    // None of this identifier's candidates was written to the tree, so opening it must fail with a
    // message instead of launching something else.
    auto missing = lookup.openPanel("com.apple.SystemProfiler.AboutExtension");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, "This desktop has no such settings panel.");
}

} // namespace
