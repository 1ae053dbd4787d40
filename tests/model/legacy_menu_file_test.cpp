/*
 * Checks loading a whole legacy menu file: the file is read, parsed as a property list, and the
 * array under a given key converted to items. Failures come back as errors, with a file that can't
 * be read kept apart from one whose content has the wrong shape. The last test runs the menus
 * shipped with the program through the same conversion, so an entry there that the converter
 * doesn't understand shows up here.
 */
#include <gtest/gtest.h>

#include "model/legacy_item_format.h"
#include "platform/defaults/bundle.h"
#include "platform/files/file_contents.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::MenuItemKind;
using platform::PlistValue;
using platform::Url;

namespace {

// Three entries under MenuDesc, of which the second has no Kind and yields no item. Other holds an
// integer, for asking for a key whose value is no array.
const char* xmlMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>MenuDesc</key>
    <array>
        <dict><key>Kind</key><string>AboutThisMac</string></dict>
        <dict><key>Title</key><string>no kind</string></dict>
        <dict>
            <key>Kind</key><string>Submenu</string>
            <key>Title</key><string>More</string>
            <key>Items</key>
            <array><dict><key>Kind</key><string>Sleep</string><key>Key</key><string>s</string></dict></array>
        </dict>
    </array>
    <key>Other</key><integer>1</integer>
</dict>
</plist>
)";

} // namespace

class LegacyMenuFileTest : public SimTest {
protected:
    Url write(const std::string& name, std::string_view contents) {
        return Url::fileURLWithPath(dir.write(name, contents).string());
    }
    // The bytes are copied by range because binary data may contain zeros, at which a C string
    // would end.
    Url writeBinary(const std::string& name, const PlistValue& value) {
        auto bytes = *platform::writeBinaryPropertyList(value);
        return write(name, std::string(bytes.begin(), bytes.end()));
    }
    TempDir dir;
};

// The format is recognised from the content, and the key is the caller's choice: MenuDesc in the
// XML file, Items in the binary one. Of the three XML entries two remain, so More is at index 1.
TEST_F(LegacyMenuFileTest, ReadsTheItemsUnderTheKeyInEitherFormat) {
    auto xml = model::loadLegacyMenu(write("menu.plist", xmlMenu), "MenuDesc");
    ASSERT_TRUE(xml) << xml.error().description;
    ASSERT_EQ(xml->size(), 2u);
    EXPECT_EQ((*xml)[0].kind, MenuItemKind::aboutThisMac);
    EXPECT_EQ((*xml)[1].title, "More");
    ASSERT_EQ((*xml)[1].children.size(), 1u);
    EXPECT_EQ((*xml)[1].children[0].keyEquivalent->description(), "⌘S");

    auto binary = model::loadLegacyMenu(
        writeBinary(
            "menu.bplist",
            PlistValue::dictionary({{"Items", PlistValue::array({PlistValue::dictionary(
                                                  {{"Kind", PlistValue::string("Restart")}})})}})),
        "Items");
    ASSERT_TRUE(binary);
    ASSERT_EQ(binary->size(), 1u);
    EXPECT_EQ((*binary)[0].kind, MenuItemKind::restart);
}

TEST_F(LegacyMenuFileTest, FailsOnReadAndParseErrorsAndOnTheWrongShape) {
    // Accepts just the Cocoa error for a corrupt property list, so a case that fails for another
    // reason doesn't pass unnoticed.
    auto corrupt = [](const auto& result) {
        return !result && result.error().is(platform::cocoaErrorDomain,
                                            platform::cocoa::propertyListReadCorrupt);
    };
    auto missing =
        model::loadLegacyMenu(Url::fileURLWithPath((dir.path() / "none").string()), "MenuDesc");
    ASSERT_FALSE(missing);
    // A missing file keeps its own error code and is not reported as corrupt.
    EXPECT_EQ(missing.error().code, platform::cocoa::fileReadNoSuchFile);

    EXPECT_TRUE(corrupt(model::loadLegacyMenu(write("garbage", "not a plist"), "MenuDesc")));
    EXPECT_TRUE(corrupt(model::loadLegacyMenu(write("menu.plist", xmlMenu), "Other")));
    EXPECT_TRUE(corrupt(model::loadLegacyMenu(write("menu.plist", xmlMenu), "Missing")));
    EXPECT_TRUE(corrupt(model::loadLegacyMenu(
        writeBinary("top-array", PlistValue::array({PlistValue::dictionary(
                                     {{"Kind", PlistValue::string("Sleep")}})})),
        "MenuDesc")));
    // A single element that is no dictionary fails the whole load here, while legacyItems given
    // the same list would skip it.
    EXPECT_TRUE(corrupt(model::loadLegacyMenu(
        writeBinary("mixed", PlistValue::dictionary(
                                 {{"MenuDesc",
                                   PlistValue::array({PlistValue::dictionary(
                                                          {{"Kind", PlistValue::string("Sleep")}}),
                                                      PlistValue::string("Sleep")})}})),
        "MenuDesc")));
}

TEST_F(LegacyMenuFileTest, TheShippedMenusReadAsActingItems) {
    auto* fromEnvironment = std::getenv("REVELA_RESOURCES");
    // The environment variable lets the test run away from the source tree. Otherwise the folder
    // is found from this source file: two levels up from tests/model, then resources.
    std::string resources =
        fromEnvironment
            ? fromEnvironment
            : (std::filesystem::path(__FILE__).parent_path() / "../../resources").string();
    auto menu = model::loadLegacyMenu(Url::fileURLWithPath(resources + "/Default Apple Menu.plist"),
                                      "MenuDesc");
    ASSERT_TRUE(menu) << menu.error().description;
    EXPECT_GE(menu->size(), 8u);
    for (auto& item : *menu) {
        EXPECT_FALSE(item.kind.unsupportedExplanation()) << item.kind.rawString();
        // An unrecognised key would mean that the shipped menu uses something the converter merely
        // keeps as text.
        EXPECT_TRUE(item.unrecognizedKeys.empty()) << item.kind.rawString();
    }

    // The dock menu has its array at the top level, which loadLegacyMenu refuses, so it is read
    // and parsed step by step.
    auto dockBytes =
        platform::readFileContents(Url::fileURLWithPath(resources + "/DockMenu.plist"));
    ASSERT_TRUE(dockBytes);
    auto dockArray = platform::readPropertyList(*dockBytes);
    ASSERT_TRUE(dockArray && dockArray->asArray());
    auto dock = model::legacyItems(*dockArray->asArray());
    // legacyItems drops bad entries silently; equal sizes show that none was lost.
    EXPECT_EQ(dock.size(), dockArray->asArray()->size());
    for (auto& item : dock)
        EXPECT_FALSE(item.kind.unsupportedExplanation()) << item.kind.rawString();
}
