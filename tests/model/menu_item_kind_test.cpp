/*
 * Holds the menu item kinds to a second, hand-written table of their numbers, raw strings and
 * default titles, and to the texts that explain the retired ones. Several tests walk the same
 * rows, so a new kind needs a row and a higher count here. Others take text to a kind and back: a
 * raw string matches without regard to case, and unmatched text travels on inside an unknown kind.
 * The log-out titles read the full name from the simulated account, so their test sets that name
 * before it asks.
 */
#include <gtest/gtest.h>
#include <set>

#include "model/menu_item_kind.h"
#include "platform/sim/sim_user_account.h"
#include "platform/text/text.h"
#include "support/sim_test.h"

using model::MenuItemKind;

namespace {

struct KindRow {
    int number;
    MenuItemKind::Case kind;
    const char* rawString;
    const char* defaultTitle;
};

// The rows stand in order of number, and the ranges tested further down rely on the numbers. A
// title doesn't identify a kind: 18 and 19 differ in raw string but share a title. The forced
// kinds lack the ellipsis of their plain ones, as in "Restart" for 30. The titles of 29 and 32
// hold only while the simulated account has no full name.
const KindRow kindRows[] = {
    {1, MenuItemKind::separator, "Separator", "-"},
    {2, MenuItemKind::submenu, "Submenu", "Untitled Submenu"},
    {3, MenuItemKind::fsObject, "FSObject", "File or Folder"},
    {4, MenuItemKind::pomodeckRevelaItems, "PomodeckRevelaItems", "Pomodeck Revela Items"},
    {5, MenuItemKind::revealPomodeckRevelaItems, "RevealPomodeckRevelaItems",
     "Reveal Pomodeck Revela Items"},
    {6, MenuItemKind::mountedVolumes, "MountedVolumes", "Mounted Volumes"},
    {7, MenuItemKind::recentItems, "RecentItems", "Recent Items"},
    {8, MenuItemKind::recentApps, "RecentApps", "Recent Applications"},
    {9, MenuItemKind::recentDocs, "RecentDocs", "Recent Documents"},
    {10, MenuItemKind::recentFolders, "RecentFolders", "Recent Folders"},
    {11, MenuItemKind::recentServers, "RecentServers", "Recent Servers"},
    {12, MenuItemKind::runningApplications, "RunningApplications", "Running Applications"},
    {13, MenuItemKind::dockMenu, "DockMenu", "Dock"},
    {14, MenuItemKind::shortcuts, "Shortcuts", "Shortcuts"},
    {15, MenuItemKind::ipAddress, "IPAddress", "IP Address"},
    {16, MenuItemKind::aboutThisMac, "AboutThisMac", "About This Mac"},
    {17, MenuItemKind::appStore, "AppStore", "App Store\u2026"},
    {18, MenuItemKind::getMacOSXSoftware, "GetMacOSXSoftware", "Get macOS Software\u2026"},
    {19, MenuItemKind::getMacOSXSoftware2, "GetMacOSXSoftware2", "Get macOS Software\u2026"},
    {20, MenuItemKind::softwareUpdate, "SoftwareUpdate", "Software Update\u2026"},
    {21, MenuItemKind::systemPrefs, "SystemPrefs", "System Settings"},
    {22, MenuItemKind::simpleSystemPrefs, "SimpleSystemPrefs", "System Settings\u2026"},
    {23, MenuItemKind::dockPrefs, "DockPrefs", "Dock Settings\u2026"},
    {24, MenuItemKind::customizePomodeckRevela, "CustomizePomodeckRevela",
     "Customize Pomodeck Revela\u2026"},
    {25, MenuItemKind::quitPomodeckRevela, "QuitPomodeckRevela", "Quit Pomodeck Revela"},
    {26, MenuItemKind::sleep, "Sleep", "Sleep"},
    {27, MenuItemKind::restart, "Restart", "Restart\u2026"},
    {28, MenuItemKind::shutdown, "Shutdown", "Shut Down\u2026"},
    {29, MenuItemKind::logOut, "LogOut", "Log Out\u2026"},
    {30, MenuItemKind::restartForced, "RestartForced", "Restart"},
    {31, MenuItemKind::shutdownForced, "ShutdownForced", "Shut Down"},
    {32, MenuItemKind::logOutForced, "LogOutForced", "Log Out"},
    {33, MenuItemKind::forceQuit, "ForceQuit", "Force Quit\u2026"},
    {34, MenuItemKind::lockScreen, "Lock Screen", "Lock Screen"},
    {35, MenuItemKind::location, "Location", "Location"},
    {36, MenuItemKind::dockMagnification, "DockMagnification", "Dock Magnification"},
    {37, MenuItemKind::dockHiding, "DockHiding", "Dock Hiding"},
    {38, MenuItemKind::dockPosLeft, "DockPosLeft", "Position Dock on Left"},
    {39, MenuItemKind::dockPosBottom, "DockPosBottom", "Position Dock on Bottom"},
    {40, MenuItemKind::dockPosRight, "DockPosRight", "Position Dock on Right"},
    {41, MenuItemKind::openWith, "OpenWith", "Open With\u2026"},
    {42, MenuItemKind::moveTo, "MoveTo", "Move To\u2026"},
    {43, MenuItemKind::selectedFolderContents, "SelectedFolderContents",
     "Selected Folder Contents"},
    {44, MenuItemKind::setDesktopPicture, "SetDesktopPicture", "Set Desktop Picture"},
    {45, MenuItemKind::gather, "Gather", "Gather"},
    {46, MenuItemKind::pasteAlias, "PasteAlias", "Paste Alias"},
    {47, MenuItemKind::previewImage, "PreviewImage", "Preview Image"},
    {48, MenuItemKind::addToPomodeckRevelaItems, "AddToPomodeckRevelaItems",
     "Add to Pomodeck Revela Items"},
    {49, MenuItemKind::menuCommand, "MenuCommand", "Menu Command"},
};

// Expected for the kinds 41 to 47, which share one text; 48 and 49 have their own.
const char* finderSelection =
    "Acted on the files selected in the file manager, through a plug-in of the file manager's "
    "context menu. This system has no such plug-ins.";

} // namespace

class MenuItemKindTest : public SimTest {
protected:
    void setFullName(std::string name) {
        sim().get<platform::sim::SimUserAccount>().name = std::move(name);
    }
};

TEST_F(MenuItemKindTest, EveryFixedKindHasItsNumberRawStringAndTitle) {
    // A row dropped from the table would otherwise just shorten the loop and go unnoticed.
    ASSERT_EQ(std::size(kindRows), 49u);
    for (auto& row : kindRows) {
        MenuItemKind kind(row.kind);
        EXPECT_EQ(kind.number(), row.number) << row.rawString;
        EXPECT_EQ(kind.rawString(), row.rawString);
        EXPECT_EQ(kind.defaultTitle(), row.defaultTitle) << row.rawString;
        EXPECT_EQ(model::kindFromRawString(row.rawString), kind) << row.rawString;
        // The map is keyed by the lowercased raw string, so "FSObject" is found under "fsobject".
        // A missing key makes at() throw, which fails the test.
        EXPECT_EQ(model::kindsByRawString().at(platform::text::lower(row.rawString)), row.kind);
    }
    // The loop finds each row in the map; the equal count shows that the map holds no kind beyond
    // the rows.
    EXPECT_EQ(model::kindsByRawString().size(), 49u);
}

TEST_F(MenuItemKindTest, RawStringsMatchWithoutRegardToCase) {
    for (const char* text : {"Separator", "separator", "SEPARATOR", "sEpArAtOr"}) {
        auto kind = model::kindFromRawString(text);
        EXPECT_EQ(kind, MenuItemKind::separator) << text;
        // What comes back is the table's spelling, not the caller's: "sEpArAtOr" yields
        // "Separator".
        EXPECT_EQ(kind.rawString(), "Separator");
    }
    EXPECT_EQ(model::kindFromRawString("lock screen"), MenuItemKind::lockScreen);
    // The space belongs to the raw string, so the text without it matches nothing.
    EXPECT_EQ(model::kindFromRawString("LockScreen").kindCase(), MenuItemKind::unknown);
    // The Kelvin sign lowercases to k.
    EXPECT_EQ(model::kindFromRawString("DOC\u212AMENU"), MenuItemKind::dockMenu);
}

// The text serves as raw string and title alike, and the number 0 lies outside the 1 to 49 of the
// fixed kinds.
TEST_F(MenuItemKindTest, AnUnmatchedRawStringIsKeptAsAnUnknownKind) {
    auto bogus = model::kindFromRawString("Bogus");
    EXPECT_EQ(bogus.kindCase(), MenuItemKind::unknown);
    EXPECT_EQ(bogus.number(), 0);
    EXPECT_EQ(bogus.unknownText(), "Bogus");
    EXPECT_EQ(bogus.rawString(), "Bogus");
    EXPECT_EQ(bogus.defaultTitle(), "Bogus");
    EXPECT_EQ(bogus.unsupportedExplanation(), "Unrecognized item kind \u201cBogus\u201d.");

    auto empty = model::kindFromRawString("");
    EXPECT_EQ(empty.kindCase(), MenuItemKind::unknown);
    EXPECT_EQ(empty.rawString(), "");
    // Spaces are not trimmed. A match would have given back "Separator" without the two leading
    // spaces.
    EXPECT_EQ(model::kindFromRawString("  Separator").rawString(), "  Separator");
}

TEST_F(MenuItemKindTest, EqualityAndHashing) {
    // The same word in two Unicode forms: é as one code point, and e followed by a combining
    // accent. Kinds that compare equal must hash equal too, or a hashed container would miss one
    // when given the other.
    auto composed = MenuItemKind::unknownKind("Caf\u00e9");
    auto decomposed = MenuItemKind::unknownKind("Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(composed.hash(), decomposed.hash());
    // Unknown text compares with regard to case, unlike the lookup of raw strings.
    EXPECT_NE(MenuItemKind::unknownKind("bogus"), MenuItemKind::unknownKind("Bogus"));
    EXPECT_NE(MenuItemKind::unknownKind("Separator"), MenuItemKind(MenuItemKind::separator));
    EXPECT_NE(MenuItemKind(MenuItemKind::restart), MenuItemKind(MenuItemKind::restartForced));

    std::set<std::size_t> hashes;
    for (auto& row : kindRows)
        hashes.insert(MenuItemKind(row.kind).hash());
    EXPECT_EQ(hashes.size(), 49u);
}

TEST_F(MenuItemKindTest, OnlyTheRetiredKindsCarryAnExplanation) {
    for (auto& row : kindRows) {
        auto explanation = MenuItemKind(row.kind).unsupportedExplanation();
        // Numbers 1 to 40 have no explanation and 41 to 47 share one. 48 and 49 fall through both
        // branches and are checked after the loop.
        if (row.number <= 40) {
            EXPECT_FALSE(explanation) << row.rawString;
        } else if (row.number <= 47) {
            EXPECT_EQ(explanation, finderSelection) << row.rawString;
        }
    }
    EXPECT_EQ(MenuItemKind(MenuItemKind::addToPomodeckRevelaItems).unsupportedExplanation(),
              "Acted on the files selected in the file manager, so it is an action of the file "
              "manager now instead of a menu item. Right-click a file or folder there and choose "
              "\u201CAdd to Pomodeck Revela Items\u201D.");
    EXPECT_EQ(MenuItemKind(MenuItemKind::menuCommand).unsupportedExplanation(),
              "Sent a menu command of an older system to the front application. This system has no "
              "such menu commands.");
}

// The titles follow the account's name at the time they are asked for, so one test can see both
// forms. An empty name must leave no trailing space, and the ellipsis of the plain kind comes
// after the name.
TEST_F(MenuItemKindTest, LogOutTitlesCarryTheUsersFullName) {
    setFullName("");
    EXPECT_EQ(model::logOutTitle(), "Log Out");
    EXPECT_EQ(MenuItemKind(MenuItemKind::logOut).defaultTitle(), "Log Out\u2026");
    EXPECT_EQ(MenuItemKind(MenuItemKind::logOutForced).defaultTitle(), "Log Out");

    setFullName("Ada Lovelace");
    EXPECT_EQ(model::logOutTitle(), "Log Out Ada Lovelace");
    EXPECT_EQ(MenuItemKind(MenuItemKind::logOut).defaultTitle(), "Log Out Ada Lovelace\u2026");
    EXPECT_EQ(MenuItemKind(MenuItemKind::logOutForced).defaultTitle(), "Log Out Ada Lovelace");
}

TEST_F(MenuItemKindTest, LegacyCommandCodes) {
    struct Row {
        const char* code;
        std::optional<MenuItemKind::Case> kind;
    };
    // Codes match without regard to case, as "DOKM" and "DokP" show. The last three rows must give
    // no kind: a four-letter word that is not a code, a code cut short, and an empty text.
    for (auto row : std::initializer_list<Row>{
             {"dokm", MenuItemKind::dockMagnification},
             {"DOKM", MenuItemKind::dockMagnification},
             {"dokh", MenuItemKind::dockHiding},
             {"dlft", MenuItemKind::dockPosLeft},
             {"dbtm", MenuItemKind::dockPosBottom},
             {"drig", MenuItemKind::dockPosRight},
             {"DokP", MenuItemKind::dockPrefs},
             {"quit", std::nullopt},
             {"dok", std::nullopt},
             {"", std::nullopt},
         }) {
        auto kind = model::legacyCommandKind(row.code);
        if (row.kind)
            EXPECT_EQ(kind, MenuItemKind(*row.kind)) << row.code;
        else
            EXPECT_FALSE(kind) << row.code;
    }
    // Seven rows above have a kind, but "dokm" and "DOKM" are one code, which leaves six.
    EXPECT_EQ(model::legacyCommandCodes().size(), 6u);
}
