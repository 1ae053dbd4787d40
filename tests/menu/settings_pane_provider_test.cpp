/*
 * Checks how bundles in the settings folders become menu rows, from finding and filtering them to
 * naming, merging and sorting. Helpers build bundles that can open, and each test spoils the one
 * part it is about before placing them in simulated folders. SettingsPaneProvider::entries() then
 * reads the extensions folder, the system's pane folder and the user's, and keeps one row for each
 * identifier. Its argument stands for the Option key: with true, panes that cannot open are listed
 * too, with their reason. The last tests call the naming functions directly.
 */
#include <gmock/gmock.h>

#include "menu/menu_fixture.h"
#include "menu/settings_pane_provider.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_settings_panes.h"

using menu::DynamicEntry;
using menu::SettingsPaneProvider;
using platform::PaneBundle;
using platform::PlistValue;
using platform::Url;
using Dictionary = PlistValue::Dictionary;
using ::testing::ElementsAre;

namespace {

const std::string extensions(platform::settingsExtensionsFolder);
const std::string systemPanes = "/Library/PreferencePanes";

// A settings extension that can open, named by its bundle name.
PaneBundle settingsExtension(const std::string& identifier, const std::string& name) {
    PaneBundle bundle;
    bundle.bundleIdentifier = identifier;
    // Two of these attributes decide what happens to the bundle. With another extension point it
    // is not listed at all; without the URL scheme flag it is listed as unavailable, with Option
    // only.
    bundle.infoDictionary = Dictionary{
        {"CFBundleName", PlistValue::string(name)},
        {"EXAppExtensionAttributes",
         PlistValue::dictionary(
             {{"EXExtensionPointIdentifier", PlistValue::string("com.apple.Settings.extension.ui")},
              {"SettingsExtensionAttributes",
               PlistValue::dictionary(
                   {{"allowsXAppleSystemPreferencesURLScheme", PlistValue::boolean(true)}})}})}};
    return bundle;
}

// A preference pane with the attributes that let it open; its code is x86_64 unless given.
PaneBundle preferencePane(const std::string& identifier, const std::string& name,
                          std::optional<std::vector<std::int32_t>> architectures =
                              std::vector<std::int32_t>{platform::cpuTypeX86_64}) {
    // A pane gets the same attributes as an extension, so it passes the scheme test and only its
    // architectures can stand in the way. No value means there is no executable to judge, while an
    // empty list means an executable with no usable code.
    auto bundle = settingsExtension(identifier, name);
    bundle.executableArchitectures = std::move(architectures);
    return bundle;
}

// Turns each row into one string, with the reason in brackets after the title, so that order,
// names and reasons can be compared together.
std::vector<std::string> titles(const std::vector<DynamicEntry>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back(row.title +
                         (row.unavailabilityReason ? " [" + *row.unavailabilityReason + "]" : ""));
    return result;
}

class SettingsPaneProviderTest : public MenuFixture {
protected:
    platform::sim::SimSettingsPanes& panes() {
        return sim().get<platform::sim::SimSettingsPanes>();
    }
    // Lies in the home folder that the fixture sets, so it names the same folder the provider
    // derives for the user.
    std::string userPanes() { return (temp.path() / "home/Library/PreferencePanes").string(); }
};

TEST_F(SettingsPaneProviderTest, RowsOpenTheirPaneAndRevealTheirBundle) {
    auto url =
        panes().add(extensions, "Sound.appex", settingsExtension("com.apple.Sound", "Sound"));
    auto rows = SettingsPaneProvider::entries(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "com.apple.Sound");
    EXPECT_EQ(rows[0].title, "Sound");
    EXPECT_EQ(rows[0].sortName, "Sound");
    // The row opens its pane through a URL made of the settings scheme and the bundle identifier,
    // while fileURL keeps the bundle's place on disk.
    EXPECT_EQ(rows[0].url, Url::parse("x-apple.systempreferences:com.apple.Sound"));
    EXPECT_EQ(rows[0].fileURL, url);
    EXPECT_EQ(rows[0].unavailabilityReason, std::nullopt);
    // A bundle is a folder on disk, but its row is marked neither as a directory nor as a package.
    EXPECT_FALSE(rows[0].isDirectory);
    EXPECT_FALSE(rows[0].isPackage);
    // The order matters: where two panes share an identifier and both can open, the one from the
    // earlier folder wins.
    EXPECT_EQ(SettingsPaneProvider::paneFolders(),
              (std::vector<std::string>{systemPanes, userPanes()}));
}

// Ten entries go in and three come out. The file extension must match exactly, including case, and
// must be the one that belongs to the folder: Upper.APPEX, Mouse.prefpane and the Mine.appex among
// the user's panes are all passed over, as is the name that begins with a dot.
TEST_F(SettingsPaneProviderTest, OnlyBundlesOfTheRightExtensionAndKindAreListed) {
    panes().add(extensions, "Sound.appex", settingsExtension("com.apple.Sound", "Sound"));
    panes().add(extensions, "Upper.APPEX", settingsExtension("com.apple.Upper", "Upper"));
    panes().add(extensions, ".Hidden.appex", settingsExtension("com.apple.Hidden", "Hidden"));
    // An entry without a bundle stands for a folder that has the right name but cannot be read as
    // a bundle. It must be skipped without ending the scan.
    panes().folders[extensions].push_back({"Broken.appex", std::nullopt});
    // Starts from a bundle that would be listed and changes only its extension point, so that
    // nothing else can be what keeps it out.
    auto other = settingsExtension("com.apple.Widget", "Widget");
    (*(*other.infoDictionary)["EXAppExtensionAttributes"]
          .asDictionary())["EXExtensionPointIdentifier"] = PlistValue::string("com.apple.widget");
    panes().add(extensions, "Widget.appex", other);
    auto noInfo = settingsExtension("com.apple.NoInfo", "NoInfo");
    // The identifier is still set, so this shows that an identifier alone does not get a bundle
    // listed.
    noInfo.infoDictionary.reset();
    panes().add(extensions, "NoInfo.appex", noInfo);
    panes().add(systemPanes, "Mouse.prefPane", preferencePane("com.example.Mouse", "Mouse"));
    panes().add(systemPanes, "Mouse.prefpane", preferencePane("com.example.Other", "Other"));
    panes().add(userPanes(), "Mine.prefPane", preferencePane("com.example.Mine", "Mine"));
    panes().add(userPanes(), "Mine.appex", preferencePane("com.example.Stray", "Stray"));
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)),
                ElementsAre("Mine", "Mouse", "Sound"));
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(SettingsPaneProvider::bundlesInFolder("/nowhere", "appex").empty());
}

// Among bundles with one identifier, the first that can open is taken, in the order extensions,
// system panes, user's panes. If none can open, the first of them stands for all, with its reason.
TEST_F(SettingsPaneProviderTest, APaneThatCanOpenWinsOverAnotherOfTheSameIdentifier) {
    auto extension = settingsExtension("com.example.Dup", "As Extension");
    auto pane = preferencePane("com.example.Dup", "As Pane");
    // Both can open: the extension comes first.
    panes().add(extensions, "Dup.appex", extension);
    panes().add(systemPanes, "Dup.prefPane", pane);
    panes().add(userPanes(), "Dup.prefPane", preferencePane("com.example.Dup", "As Mine"));
    EXPECT_THAT(titles(SettingsPaneProvider::entries(true)), ElementsAre("As Extension"));
    // Only the copy in the pane folder can open: it is listed, and the extension not again.
    panes().folders.clear();
    // From here on the extension cannot open, so being first in the scan no longer helps it.
    extension.launchProblem = "It cannot start.";
    panes().add(extensions, "Dup.appex", extension);
    panes().add(systemPanes, "Dup.prefPane", pane);
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)), ElementsAre("As Pane"));
    // Holding Option does not bring the unavailable extension back, since a pane that opens
    // already stands for its identifier.
    EXPECT_THAT(titles(SettingsPaneProvider::entries(true)), ElementsAre("As Pane"));
    // Neither can: the first unavailable one, with Option only.
    panes().folders.clear();
    // Now both have a problem. The expected row carries the extension's reason, not the pane's,
    // because the extension was found first.
    pane.launchProblem = "Neither can this.";
    panes().add(extensions, "Dup.appex", extension);
    panes().add(systemPanes, "Dup.prefPane", pane);
    EXPECT_TRUE(SettingsPaneProvider::entries(false).empty());
    EXPECT_THAT(titles(SettingsPaneProvider::entries(true)),
                ElementsAre("As Extension [It cannot start.]"));
    // A bundle without an identifier is left out.
    auto anonymous = settingsExtension("x", "Anonymous");
    anonymous.bundleIdentifier.reset();
    panes().add(extensions, "Anonymous.appex", anonymous);
    // The one row is that of the two Dup bundles still in the folders. The bundle without an
    // identifier adds nothing, even with Option.
    EXPECT_EQ(SettingsPaneProvider::entries(true).size(), 1u);
}

TEST_F(SettingsPaneProviderTest, EachReasonShowsOnlyWithOption) {
    // Has to be set before the first call of entries(), because the architecture is asked for once
    // and the answer is then kept.
    panes().architecture = platform::cpuTypeArm64;
    panes().add(extensions, "Open.appex", settingsExtension("com.example.Open", "Open"));
    auto problem = settingsExtension("com.example.Problem", "Problem");
    problem.launchProblem = "Its program is missing.";
    // The launch problem comes before the architecture test.
    problem.executableArchitectures = std::vector<std::int32_t>{};
    panes().add(extensions, "Problem.appex", problem);
    // Emptying the inner dictionary takes away the scheme flag but leaves the extension point, so
    // the bundle still counts as a settings extension and gets a reason instead of being dropped.
    auto noScheme = settingsExtension("com.example.NoScheme", "No Scheme");
    (*(*noScheme.infoDictionary)["EXAppExtensionAttributes"]
          .asDictionary())["SettingsExtensionAttributes"] = PlistValue::dictionary();
    panes().add(extensions, "NoScheme.appex", noScheme);
    // Built for x86_64 by the helper's default, which does not match the arm64 set above.
    panes().add(systemPanes, "Old.prefPane", preferencePane("com.example.Old", "Old"));
    panes().add(
        systemPanes, "Older.prefPane",
        preferencePane("com.example.Older", "Older",
                       std::vector<std::int32_t>{platform::cpuTypeI386, platform::cpuTypePowerPC}));
    // An empty list has no architecture to name, so this pane gets a reason of its own instead of
    // "Built for ... only".
    panes().add(systemPanes, "Empty.prefPane",
                preferencePane("com.example.Empty", "Empty", std::vector<std::int32_t>{}));
    // One matching architecture is enough: x86_64 does not fit, arm64 does, and the pane opens.
    panes().add(
        systemPanes, "Fat.prefPane",
        preferencePane("com.example.Fat", "Fat",
                       std::vector<std::int32_t>{platform::cpuTypeX86_64, platform::cpuTypeArm64}));
    // Without an executable, the availability rules alone decide.
    panes().add(systemPanes, "Script.prefPane",
                preferencePane("com.example.Script", "Script", std::nullopt));
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)), ElementsAre("Fat", "Open", "Script"));
    // Unavailable panes are sorted in among the others by name, not gathered at the end, and the
    // reason takes no part in the sorting.
    EXPECT_THAT(
        titles(SettingsPaneProvider::entries(true)),
        ElementsAre("Empty [This pane has no code that this Mac can run.]", "Fat",
                    "No Scheme [This pane does not support the x-apple.systempreferences: URL "
                    "scheme.]",
                    "Old [Built for x86_64 only. System Settings needs arm64, so this pane cannot "
                    "open.]",
                    "Older [Built for i386 and ppc only. System Settings needs arm64, so this pane "
                    "cannot open.]",
                    "Open", "Problem [Its program is missing.]", "Script"));
    // Option released: the unavailable panes are left out again.
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)), ElementsAre("Fat", "Open", "Script"));
    // The settings application's architecture is asked once.
    EXPECT_EQ(panes().architectureQueries, 1);
}

TEST_F(SettingsPaneProviderTest, TheSidebarNameOfTheAvailabilityRulesComesFirst) {
    auto bundle = settingsExtension("com.example.Named", "NamedSettingsExtension");
    // The rule "always == NO" needs a recorded state to be judged against. Until there is one the
    // sidebar name does not apply, and the title is made from the bundle name:
    // NamedSettingsExtension becomes "Named Settings".
    PlistValue::Array representations{
        PlistValue::dictionary({{"predicate", PlistValue::string("always == NO")},
                                {"sidebar-name", PlistValue::string("Sidebar Name")}})};
    (*(*(*bundle.infoDictionary)["EXAppExtensionAttributes"]
            .asDictionary())["SettingsExtensionAttributes"]
          .asDictionary())["representations"] = PlistValue::array(representations);
    panes().add(extensions, "Named.appex", bundle);
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)), ElementsAre("Named Settings"));
    // The state is recorded as the integer 0, which has to count as equal to NO in the rule.
    auto bytes = platform::writeBinaryPropertyList(PlistValue::dictionary(
        {{"current_state", PlistValue::dictionary({{"always", PlistValue::integer(0)}})}}));
    temp.write("domains/com.apple.systemsettings.extensions.plist",
               std::string(bytes->begin(), bytes->end()));
    // Nothing but the state file has changed since the last call, so the file must be read again
    // for each list.
    EXPECT_THAT(titles(SettingsPaneProvider::entries(false)), ElementsAre("Sidebar Name"));
}

// Case is ignored, digits compare as numbers and Ä sorts with A. A plain comparison of bytes would
// put "pane 10" before "pane 2" and "Äpfel" last.
TEST_F(SettingsPaneProviderTest, RowsAreSortedAsTheFileManagerSortsNamesKeepingTies) {
    for (auto [identifier, name] : std::vector<std::pair<std::string, std::string>>{
             {"a", "pane 10"}, {"b", "Pane 2"}, {"c", "Zebra"}, {"d", "pane 2"}, {"e", "Äpfel"}})
        panes().add(extensions, identifier + ".appex", settingsExtension(identifier, name));
    auto rows = SettingsPaneProvider::entries(false);
    EXPECT_THAT(titles(rows), ElementsAre("Äpfel", "Pane 2", "pane 2", "pane 10", "Zebra"));
    // "Pane 2" and "pane 2" count as equal, so b stays ahead of d, in the order in which they were
    // added.
    EXPECT_EQ(rows[1].id, "b");
}

// The names are tried in this order: localized display name, display name, localized bundle name,
// bundle name, file name. Each key is tried in both dictionaries before the next key, so a plain
// display name beats a localized bundle name.
TEST_F(SettingsPaneProviderTest, TheDisplayNameFallsBackKeyByKeyToTheFileName) {
    // This local function hides the fixture's make(), which would create files. The bundles here
    // exist only in memory, and their URL matters only when no name is found in either dictionary.
    auto make = [](std::optional<Dictionary> localized, std::optional<Dictionary> info) {
        PaneBundle bundle;
        bundle.bundleURL =
            Url::fileURLWithPath("/Library/PreferencePanes/FileNameExtension.prefPane/");
        bundle.localizedInfoDictionary = std::move(localized);
        bundle.infoDictionary = std::move(info);
        return bundle;
    };
    auto text = [](const char* value) { return PlistValue::string(value); };
    struct Case {
        const char* name;
        PaneBundle bundle;
        std::string displayName;
    };
    // The last two cases also pass through the cleaning of names: FileNameExtension.prefPane loses
    // its file extension, then the word Extension, and is split into "File Name".
    std::vector<Case> cases{
        {"localized display name",
         make(Dictionary{{"CFBundleDisplayName", text("LD")}, {"CFBundleName", text("LN")}},
              Dictionary{{"CFBundleDisplayName", text("D")}}),
         "LD"},
        {"display name before a localized bundle name",
         make(Dictionary{{"CFBundleName", text("LN")}},
              Dictionary{{"CFBundleDisplayName", text("D")}}),
         "D"},
        {"localized bundle name",
         make(Dictionary{{"CFBundleName", text("LN")}}, Dictionary{{"CFBundleName", text("N")}}),
         "LN"},
        {"ill-typed values are passed over",
         make(
             Dictionary{{"CFBundleDisplayName", PlistValue::integer(1)}},
             Dictionary{{"CFBundleDisplayName", PlistValue::array()}, {"CFBundleName", text("N")}}),
         "N"},
        {"the file name, cleaned", make(std::nullopt, std::nullopt), "File Name"},
        {"a cleaned bundle name",
         make(std::nullopt, Dictionary{{"CFBundleName", text("AppleIDSettingsExtension")}}),
         "Apple ID Settings"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(SettingsPaneProvider::displayName(test.bundle), test.displayName);
    }
}

// Only a name with the exact ending "Extension" joined to other words is changed. The ending is
// dropped and the rest is split.
TEST(SettingsPaneNamesTest, ANameEndingInExtensionIsSplitIntoWords) {
    struct Case {
        const char* name;
        const char* cleaned;
    };
    // A space goes before a capital that follows a small letter or a digit, and before the last
    // capital of a run when a small letter comes next. HTTPProxy thus splits as "HTTP Proxy", and
    // Mac2Go as "Mac2 Go" with no space before the digit. Letters such as É and Ü must be
    // recognized as capitals too.
    std::vector<Case> cases{
        {"AppleIDSettingsExtension", "Apple ID Settings"},
        {"ClassroomSettingsExtension", "Classroom Settings"},
        {"Touch ID", "Touch ID"},
        {"Trackpad", "Trackpad"},
        {"Wi-Fi Extension", "Wi-Fi Extension"},
        {"Extension", "Extension"},
        {"Mac2GoExtension", "Mac2 Go"},
        {"HTTPProxyExtension", "HTTP Proxy"},
        {"ÉtéÜberExtension", "Été Über"},
        {"lowercaseextension", "lowercaseextension"},
        {"Über", "Über"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(SettingsPaneProvider::cleanedName(test.name), test.cleaned);
    }
}

// The whole number decides the name: 7 is i386, while 0x01000007 is x86_64.
TEST(SettingsPaneNamesTest, ArchitecturesHaveTheirNamesElseTheirNumber) {
    EXPECT_EQ(SettingsPaneProvider::architectureNames(7), "i386");
    EXPECT_EQ(SettingsPaneProvider::architectureNames(18), "ppc");
    EXPECT_EQ(SettingsPaneProvider::architectureNames(0x01000007), "x86_64");
    EXPECT_EQ(SettingsPaneProvider::architectureNames(0x0100000C), "arm64");
    EXPECT_EQ(SettingsPaneProvider::architectureNames(0x01000012), "ppc64");
    // 12 has no name although 0x0100000C has one, so the high bits may not be ignored. An unknown
    // number is written as eight hexadecimal digits, padded with zeros.
    EXPECT_EQ(SettingsPaneProvider::architectureNames(12), "0x0000000c");
    // The type is signed, so a negative number is shown by its 32 bits, without a minus sign.
    EXPECT_EQ(SettingsPaneProvider::architectureNames(-1), "0xffffffff");
}

} // namespace
