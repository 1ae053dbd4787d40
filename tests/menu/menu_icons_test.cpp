/*
 * Checks which icon the menu finds for files, content types, item kinds and symbols, how it is
 * sized for the screen, and how often the system is asked for it. The simulated workspace and
 * application count their lookups, so a test can tell a remembered answer from a fresh one. File,
 * content type and fixed icons go through menu::iconCache(), which also remembers that there was
 * none. A test that changes the files under an answer it already asked for therefore empties the
 * cache first, as the next opening of the menu would. Different grey levels in the simulated icons
 * show which source supplied the result.
 */
#include <gmock/gmock.h>

#include "menu/folder_listing.h"
#include "menu/menu_builder.h"
#include "menu/menu_fixture.h"
#include "menu/menu_icons.h"
#include "menu/system_locations.h"
#include "platform/desktop/workspace.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_settings_panes.h"

using model::MenuItemKind;
using platform::Image;
using platform::Url;
using platform::sim::SimWorkspace;

class MenuIconsTest : public MenuFixture {
protected:
    // The count is kept under the normalized path, so the URL is normalized before the lookup. A
    // path never asked about reads as 0, because operator[] adds a zero entry for it.
    int lookups(const Url& url) { return workspace().fileIconLookups[model::normalizedPath(url)]; }
    platform::sim::SimScreens& screens() { return sim().get<platform::sim::SimScreens>(); }
};

// Both items are built from the same location, and building the second one must not ask the
// workspace again.
TEST_F(MenuIconsTest, AFileIsLookedUpOncePerOpening) {
    auto url = make("notes.txt");
    model::MenuItem item(MenuItemKind::fsObject);
    item.location = model::ItemLocation::forFileURL(url);
    EXPECT_TRUE(menu::makeMenuItem(item, false)->image());
    EXPECT_TRUE(menu::makeMenuItem(item, false)->image());
    EXPECT_EQ(lookups(url), 1);
    // empty() is a command here, not a question: it drops the remembered icons. The next request
    // reaches the workspace again and the count goes from 1 to 2.
    menu::iconCache().empty();
    EXPECT_TRUE(menu::iconForFile(url));
    EXPECT_EQ(lookups(url), 2);
}

TEST_F(MenuIconsTest, AMissingFileHasNoIconUntilTheNextOpening) {
    auto url = Url::fileURLWithPath((temp.path() / "later.txt").string());
    EXPECT_EQ(menu::iconForFile(url), std::nullopt);
    temp.write("later.txt", "now");
    // The file exists by now, but the earlier "none" was remembered and still answers. Only
    // emptying the cache lets the new file show its icon.
    EXPECT_EQ(menu::iconForFile(url), std::nullopt);
    // The count of 0 shows that a missing file is noticed before the workspace is asked for an
    // icon, so a miss costs no icon lookup.
    EXPECT_EQ(lookups(url), 0);
    menu::iconCache().empty();
    EXPECT_TRUE(menu::iconForFile(url));
}

// The size in points stays 16 × 16 whatever the scale; only the number of pixels changes. At scale
// 1.5 the bitmap is 16 × 1.5 = 24 pixels wide. With no screen at all the scale of 1 is not used
// and the bitmap gets 32 pixels, as at scale 2.
TEST_F(MenuIconsTest, IconsAreSixteenPointsAtTheScreensScale) {
    struct Case {
        std::vector<platform::Rect> screens;
        double scale;
        int pixels;
    };
    std::vector<Case> table{
        {{{0, 0, 1512, 982}}, 1, 16},
        {{{0, 0, 1512, 982}}, 2, 32},
        {{{0, 0, 1512, 982}}, 1.5, 24},
        {{}, 1, 32},
    };
    // The source is larger than the result in every case, so each pass has to draw a new bitmap.
    auto source = SimWorkspace::makeIcon(128, 1);
    for (auto& c : table) {
        // Frames and scale are both set on each pass, since the simulated screens keep what the
        // case before left in them.
        screens().setFrames(c.screens);
        screens().setBackingScaleFactor(c.scale);
        auto icon = menu::menuSizedIcon(source);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->size(), (platform::Size{16, 16}));
        ASSERT_TRUE(icon->bitmap());
        EXPECT_EQ(icon->bitmap()->width, c.pixels);
        EXPECT_EQ(icon->bitmap()->height, c.pixels);
        // The source's grey, drawn opaque.
        EXPECT_EQ(icon->bitmap()->pixel(c.pixels / 2, c.pixels / 2)[0], 128);
        EXPECT_EQ(icon->bitmap()->alpha(c.pixels / 2, c.pixels / 2), 255);
    }
}

// With scale 2 a menu icon needs 16 × 2 = 32 pixels. The first source has them, so its bitmap is
// passed on as it is.
TEST_F(MenuIconsTest, ABitmapOfTheRightSizeIsSharedNotRedrawn) {
    screens().setBackingScaleFactor(2);
    auto exact = SimWorkspace::makeIcon(16, 2);
    auto icon = menu::menuSizedIcon(exact);
    EXPECT_EQ(icon->bitmap(), exact.bitmap());
    // This source has the right size in points but only 16 pixels, so it does not fit scale 2 and
    // gets a new bitmap.
    auto other = SimWorkspace::makeIcon(16, 1);
    EXPECT_NE(menu::menuSizedIcon(other)->bitmap(), other.bitmap());
}

TEST_F(MenuIconsTest, ContentTypesAndTheGenericFolderAreCachedWithTheirAnswer) {
    workspace().contentTypeIcons[platform::folderContentType] = SimWorkspace::makeIcon(32, 1);
    // While the items folder does not exist, the items kinds show the generic folder icon.
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::pomodeckRevelaItems));
    // The second kind falls back to the same content type, so the count below stays at 1 for the
    // two rows.
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::revealPomodeckRevelaItems));
    EXPECT_EQ(workspace().contentTypeIconLookups[platform::folderContentType], 1);
    EXPECT_EQ(menu::contentTypeIcon("text/plain"), std::nullopt);
    // No icon is registered for this type. Asking twice with one lookup shows that the empty
    // answer is cached too.
    EXPECT_EQ(menu::contentTypeIcon("text/plain"), std::nullopt);
    EXPECT_EQ(workspace().contentTypeIconLookups["text/plain"], 1);
    // Once it exists, the folder's own icon.
    temp.mkdir("home/Library/Pomodeck Revela Items");
    menu::iconCache().empty();
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::pomodeckRevelaItems));
    // One file lookup for the items folder shows that the icon now comes from the folder itself
    // and no longer from the folder content type.
    EXPECT_EQ(lookups(menu::itemsFolderURL()), 1);
}

TEST_F(MenuIconsTest, KindIconsComeFromTheFixedLocations) {
    struct Case {
        MenuItemKind kind;
        bool hasIcon;
    };
    // Nothing exists under the test's root yet, so kinds that take their icon from an application
    // or extension there have none. The location and recent servers kinds have one all the same,
    // because theirs does not depend on such a file.
    std::vector<Case> before{
        {MenuItemKind::systemPrefs, false}, {MenuItemKind::softwareUpdate, false},
        {MenuItemKind::dockMenu, false},    {MenuItemKind::appStore, false},
        {MenuItemKind::shortcuts, false},   {MenuItemKind::location, true},
        {MenuItemKind::sleep, false},       {MenuItemKind::recentServers, true},
    };
    for (auto& c : before)
        EXPECT_EQ(menu::iconForKind(c.kind).has_value(), c.hasIcon) << c.kind.rawString();
    makeFixed("/System/Applications/System Settings.app");
    makeFixed("/System/Library/CoreServices/Dock.app");
    // A missing file stays remembered as having no icon, so without this the kinds asked about
    // above could still show none.
    menu::iconCache().empty();
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::systemPrefs));
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::simpleSystemPrefs));
    // Without its own extension, Software Update shows the settings application's icon.
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::softwareUpdate));
    // The Dock's folder was made above, so this kind has an icon, while the App Store's was not
    // and the next line still finds none.
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::dockPrefs));
    EXPECT_EQ(menu::iconForKind(MenuItemKind::appStore), std::nullopt);
    // Three kinds asked for the settings application's icon, one of them as a fallback, yet it was
    // looked up once.
    EXPECT_EQ(lookups(menu::systemSettingsURL()), 1);
}

// The network-location rows show the desktop's network settings icon where there is no network
// extension; the Dock and Shortcuts rows, which have no counterpart here, show none.
TEST_F(MenuIconsTest, RowsOfPlacesThisDesktopLacksTakeAThemeIconOrNone) {
    auto icon = menu::iconForKind(MenuItemKind::location);
    ASSERT_TRUE(icon);
    // Grey 80 marks the simulated network settings image, which tells it from the other named
    // images.
    EXPECT_EQ(icon->bitmap()->pixel(1, 1)[0], 80);
    EXPECT_EQ(menu::iconForKind(MenuItemKind::dockMenu), std::nullopt);
    EXPECT_EQ(menu::iconForKind(MenuItemKind::shortcuts), std::nullopt);
    // The result is dropped on purpose: this second request is made only so that the count below
    // can show it was answered from the cache.
    menu::iconForKind(MenuItemKind::location);
    EXPECT_EQ(workspace().namedImageLookups[platform::NamedImage::networkSettings], 1);
}

// The icon needs two things: a home page from os-release and a default application for that page's
// scheme. Each step adds one of them, and only with both is there an icon. The cache is not
// emptied in between, so the earlier misses must not hide the browser's icon.
TEST_F(MenuIconsTest, TheSoftwarePageShowsTheIconOfItsBrowser) {
    EXPECT_EQ(menu::iconForKind(MenuItemKind::getMacOSXSoftware), std::nullopt);
    temp.write("root/etc/os-release", "HOME_URL=\"https://www.debian.org/\"\n");
    EXPECT_EQ(menu::iconForKind(MenuItemKind::getMacOSXSoftware), std::nullopt);
    workspace().defaultApplications["https"] = make("browser.desktop");
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::getMacOSXSoftware2));
}

TEST_F(MenuIconsTest, ThisComputersIconIsItsModelsElseTheComputer) {
    workspace().contentTypeIcons["model.type"] = SimWorkspace::makeIcon(32, 1, 200);
    struct Case {
        std::optional<std::string> model;
        std::optional<platform::ContentType> type;
        std::uint8_t grey;
    };
    // Grey 200 is the model's own icon and grey 40 the plain computer. The model's icon needs a
    // product name and a type registered for it that is not dynamic. In the third case the type
    // has an icon but is dynamic, so the result is 40; in the last the type is registered but the
    // name is empty.
    std::vector<Case> table{
        {std::nullopt, std::nullopt, 40},
        {"Laptop 13\n", std::nullopt, 40},
        {"Laptop 13\n", platform::ContentType{.identifier = "model.type", .isDynamic = true}, 40},
        {"Laptop 13\n", platform::ContentType{.identifier = "model.type", .isDynamic = false}, 200},
        {"", platform::ContentType{.identifier = "model.type", .isDynamic = false}, 40},
    };
    for (auto& c : table) {
        // Files and registered types outlive a pass, so both are cleared before each case.
        // remove() merely returns false when there is no file, as on the first pass.
        std::filesystem::remove(temp.path() / "root/sys/class/dmi/id/product_name");
        workspace().taggedTypes.clear();
        if (c.model)
            temp.write("root/sys/class/dmi/id/product_name", *c.model);
        // The type is registered without the newline that the file's text ends in, so the fourth
        // case reaches 200 only if the name is trimmed before the lookup.
        if (c.type)
            workspace().taggedTypes[std::string(menu::deviceModelTagClass)]["Laptop 13"] = *c.type;
        // The cache is not emptied between cases, yet the expected grey changes from 40 to 200 and
        // back, so the model has to be worked out anew on each call.
        auto icon = menu::macModelIcon();
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->bitmap()->pixel(1, 1)[0], c.grey) << c.model.value_or("none");
    }
    EXPECT_TRUE(menu::thisMacIcon());
    EXPECT_TRUE(menu::iconForKind(MenuItemKind::aboutThisMac));
}

TEST_F(MenuIconsTest, FixedIconsAreAskedOnceAlsoWhenThereIsNone) {
    EXPECT_EQ(menu::applicationIcon(), std::nullopt);
    // The quit row uses the application's icon as well. One request for both calls shows that
    // "none" is remembered.
    EXPECT_EQ(menu::iconForKind(MenuItemKind::quitPomodeckRevela), std::nullopt);
    EXPECT_EQ(app().iconRequests, 1);
    EXPECT_TRUE(menu::networkIcon());
    EXPECT_TRUE(menu::networkIcon());
    EXPECT_EQ(workspace().namedImageLookups[platform::NamedImage::network], 1);
}

// The width is fixed at 16 and the height follows the drawing's proportion: 16 / 20 × 15 = 12, and
// 16 / 20 × 16 = 12.8, which becomes 13.
TEST_F(MenuIconsTest, SymbolsAreSixteenPointsWideAndKeepTheirProportion) {
    // The height is rounded to the nearest whole point.
    struct Case {
        const char* name;
        const char* description;
        platform::Size size;
    };
    std::vector<Case> table{
        // 20 × 15 units: exactly 12.
        {"interface.window", "Window", {16, 12}},
        // 20 × 16 units: 12.8.
        {"text.and.command.interface.window", "Tab", {16, 13}},
    };
    for (auto& [name, description, size] : table) {
        auto symbol = menu::symbolIcon(name, description);
        ASSERT_TRUE(symbol) << name;
        EXPECT_EQ(symbol->size(), size) << name;
        EXPECT_TRUE(symbol->isSymbol()) << name;
        EXPECT_EQ(symbol->accessibilityDescription(), description) << name;
    }
    EXPECT_EQ(menu::symbolIcon("no.such.symbol", "None"), std::nullopt);
    // Neither the symbols found nor the unknown one leave an entry in the icon cache.
    EXPECT_EQ(menu::iconCache().size(), 0u);
}

TEST_F(MenuIconsTest, SettingsPanesShowTheIconTheirBundleNames) {
    auto& panes = sim().get<platform::sim::SimSettingsPanes>();
    using platform::PlistValue;
    // Builds the nested information dictionary of a settings extension with a single sidebar
    // representation. Without an icon argument the icon key is left out entirely, which is not the
    // same as an empty value.
    auto representation = [](std::optional<std::string> icon) {
        PlistValue::Dictionary one{{"predicate", PlistValue::string("shown == YES")}};
        if (icon)
            one.emplace("sidebar-iconUTTypeIdentifier", PlistValue::string(*icon));
        return PlistValue::dictionary(
            {{"EXAppExtensionAttributes",
              PlistValue::dictionary(
                  {{"SettingsExtensionAttributes",
                    PlistValue::dictionary(
                        {{"allowsXAppleSystemPreferencesURLScheme", PlistValue::boolean(true)},
                         {"representations",
                          PlistValue::array({PlistValue::dictionary(one)})}})}})}});
    };
    // The representations apply only while "shown == YES" holds. This state, written where the
    // fixture points the application preferences, makes it true.
    auto bytes = platform::writeBinaryPropertyList(PlistValue::dictionary(
        {{"current_state", PlistValue::dictionary({{"shown", PlistValue::boolean(true)}})}}));
    temp.write("domains/com.apple.systemsettings.extensions.plist",
               std::string(bytes->begin(), bytes->end()));
    // Only this type is known to the system, so the one named by Odd.appex below cannot be used.
    panes.knownContentTypes = {"com.example.sound-icon"};
    workspace().contentTypeIcons["com.example.sound-icon"] = SimWorkspace::makeIcon(32, 1, 40);
    auto withType = make("Sound.appex/");
    auto withoutType = make("Plain.appex/");
    auto unknownType = make("Odd.appex/");
    auto paneURL = make("Mouse.prefPane/");
    auto unnamed = make("Unnamed.prefPane/");
    platform::PaneBundle bundle;
    // The same bundle variable is refilled for each entry. push_back stores a copy, so later
    // changes do not reach the bundles already in the folder.
    bundle.infoDictionary = *representation("com.example.sound-icon").asDictionary();
    bundle.bundleURL = withType;
    panes.folders["/x"].push_back({"Sound.appex", bundle});
    bundle.infoDictionary = *representation(std::nullopt).asDictionary();
    bundle.bundleURL = withoutType;
    panes.folders["/x"].push_back({"Plain.appex", bundle});
    bundle.infoDictionary = *representation("com.example.unknown").asDictionary();
    bundle.bundleURL = unknownType;
    panes.folders["/x"].push_back({"Odd.appex", bundle});
    // The pane names its icon with an extension it does not carry.
    bundle.infoDictionary = {{"NSPrefPaneIconFile", PlistValue::string("MouseIcon.icns")}};
    bundle.imageResources = {{"MouseIcon.png", SimWorkspace::makeIcon(32, 1, 90)}};
    bundle.bundleURL = paneURL;
    panes.folders["/x"].push_back({"Mouse.prefPane", bundle});
    // The image resource set for the Mouse pane is still in the bundle here, so an empty icon name
    // must give no icon even though the bundle carries an image.
    bundle.infoDictionary = {{"NSPrefPaneIconFile", PlistValue::string("")}};
    bundle.bundleURL = unnamed;
    panes.folders["/x"].push_back({"Unnamed.prefPane", bundle});
    workspace().defaultFileIcon = SimWorkspace::makeIcon(32, 1, 200);

    // Returns -1 when there is no icon or no bitmap, so a missing icon fails the comparison
    // instead of being dereferenced.
    auto grey = [](const std::optional<Image>& icon) {
        return icon && icon->bitmap() ? int(icon->bitmap()->pixel(8, 8)[0]) : -1;
    };
    EXPECT_EQ(menu::extensionContentType(withType),
              (platform::ContentType{.identifier = "com.example.sound-icon", .isDynamic = false}));
    EXPECT_EQ(grey(menu::iconForFile(withType)), 40);
    // The content type supplied the icon, so the workspace was never asked for the icon of the
    // bundle's file.
    EXPECT_EQ(lookups(withType), 0);
    // A sidebar without an icon type, or with one the system does not know: the bundle's icon.
    EXPECT_EQ(menu::extensionContentType(withoutType), std::nullopt);
    EXPECT_EQ(grey(menu::iconForFile(withoutType)), 200);
    EXPECT_EQ(grey(menu::iconForFile(unknownType)), 200);
    // The information dictionary says MouseIcon.icns and the resource is MouseIcon.png; grey 90
    // shows that they are matched despite the different extension.
    EXPECT_EQ(grey(menu::preferencePaneIcon(paneURL)), 90);
    EXPECT_EQ(grey(menu::iconForFile(paneURL)), 90);
    EXPECT_EQ(lookups(paneURL), 0);
    EXPECT_EQ(menu::preferencePaneIcon(unnamed), std::nullopt);
    EXPECT_EQ(grey(menu::iconForFile(unnamed)), 200);
    // Only these extensions are asked about.
    EXPECT_EQ(menu::preferencePaneIcon(withType), std::nullopt);
    EXPECT_EQ(menu::extensionContentType(paneURL), std::nullopt);
}
