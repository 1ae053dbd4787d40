/*
 * Checks how a drag payload becomes a menu item: a transfer is read into a drop, which holds
 * either a dragged item or a file URL, and the drop then yields the item to add, or nothing.
 * Payloads are built in memory, partly from entries in a temporary directory, so that bookmarks
 * have something real to point at. Reading the transfer comes first and fails with one of two
 * error alternatives, while a placeholder with nothing to add is reported later, as an empty
 * optional and not as an error.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "model/menu_editor_drop.h"
#include "platform/files/bookmark.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::MenuEditorDrop;
using model::MenuItem;
using model::MenuItemKind;
using platform::ContentType;
using platform::TransferItem;
using platform::Url;

namespace {

class MenuEditorDropTest : public SimTest {
protected:
    // The test framework builds a new fixture for each test, so no two tests share this object or
    // the entries made through it.
    TempDir dir;
};

// Fills the fields that a coder could drop: hidden flag, scan depth, unrecognized keys, shortcut
// and children. The round-trip test asserts that the child's location has a bookmark, so it passes
// a file it has just written.
MenuItem richItem(const std::filesystem::path& file) {
    MenuItem item(MenuItemKind::submenu);
    item.title = "Tools";
    item.isHidden = true;
    item.scanDepth = 3;
    item.unrecognizedKeys = {{"Colour", "3"}};
    item.keyEquivalent = model::KeyEquivalentSpec{model::KeyEquivalentSpec::Trigger::named("f5"),
                                                  true, false, true, false};
    MenuItem child(MenuItemKind::fsObject);
    child.location = model::ItemLocation::forFileURL(Url::fileURLWithPath(file.string()));
    // An empty title is a value of its own and must not come back as a missing one.
    child.title = "";
    item.children.push_back(child);
    item.children.push_back(MenuItem(MenuItemKind::unknownKind("Bogus")));
    return item;
}

// Gives a transfer with a single representation. A test that needs a second one calls setData
// again on the result, as the item-over-URL test does.
TransferItem offering(const ContentType& type, std::string bytes) {
    TransferItem transfer;
    transfer.setData(type, std::move(bytes));
    return transfer;
}

// A JSON item whose children nest the given number of levels in all.
std::string nestedJson(int levels) {
    std::string json;
    for (int level = 0; level < levels; ++level) {
        // Each level opens an object and its children array and leaves both open for the second
        // loop to close. Two levels give two openings followed by ]}]}, with an empty innermost
        // array. Just the five keys that decoding requires are written, so depth is the one thing
        // that varies.
        json += R"({"id":")" + platform::Uuid::random().string() +
                R"(","kind":"Submenu","isHidden":false,"unrecognizedKeys":{},"children":[)";
    }
    for (int level = 0; level < levels; ++level)
        json += "]}";
    return json;
}

} // namespace

TEST_F(MenuEditorDropTest, ItemRoundTripsThroughItsTransferRepresentationWithItsId) {
    auto item = richItem(dir.write("notes.txt", "x"));
    // Guards the comparison below, which would otherwise pass without covering any bookmark bytes.
    ASSERT_TRUE(item.children[0].location->bookmark);
    auto transfer = model::menuItemTransferRepresentation(item);
    ASSERT_TRUE(transfer) << transfer.error().description;
    ASSERT_EQ(transfer->representations().size(), 1u);
    EXPECT_EQ(transfer->representations()[0].first, model::menuItemContentType().mimeType);

    auto drop = MenuEditorDrop::transferRepresentation(*transfer);
    ASSERT_TRUE(drop);
    ASSERT_NE(drop->draggedItem(), nullptr);
    EXPECT_EQ(*drop->draggedItem(), item);
    // A dragged item is handed on equal to the one sent, whereas a dropped file is made into an
    // item with a new id at each call.
    EXPECT_EQ(drop->menuItem(), item);
}

TEST_F(MenuEditorDropTest, ContentTypeIsTheApplicationsOwnAndDeclaredToTheDesktop) {
    const auto& type = model::menuItemContentType();
    EXPECT_EQ(type.identifier, "com.quellwright.PomodeckRevela.menu-item");
    // The declaration is read from the resource directory named by the environment. Without the
    // variable the test fails; it does not skip.
    const char* resources = std::getenv("REVELA_RESOURCES");
    ASSERT_NE(resources, nullptr);
    std::ifstream file(std::filesystem::path(resources) / "mime" / "pomodeck-revela.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    // The text is built from the type's own mimeType, so changing the type in code but not in the
    // XML fails here. The match is literal, quotes and spacing included.
    EXPECT_NE(text.str().find("<mime-type type=\"" + type.mimeType + "\">"), std::string::npos);
}

TEST_F(MenuEditorDropTest, FilePlaceholderAddsNothingButAFileItemWithALocationIsAdded) {
    MenuItem placeholder(MenuItemKind::fsObject);
    EXPECT_EQ(MenuEditorDrop::item(placeholder).menuItem(), std::nullopt);

    MenuItem withLocation(MenuItemKind::fsObject);
    // There is no bookmark and the path is plain text: having a location is what counts, not
    // whether it leads to a file.
    withLocation.location = model::ItemLocation{std::nullopt, "/gone", "gone"};
    EXPECT_EQ(MenuEditorDrop::item(withLocation).menuItem(), withLocation);
    // Only file items stand for a file still to be chosen.
    MenuItem separator(MenuItemKind::separator);
    EXPECT_EQ(MenuEditorDrop::item(separator).menuItem(), separator);
}

TEST_F(MenuEditorDropTest, DroppedFolderBecomesAFileItemWithANewId) {
    auto folder = dir.mkdir("Projects");
    TransferItem transfer;
    // The trailing slash marks the URL as a folder. It must be gone from the path below, and the
    // title must not be the empty text after the last slash.
    transfer.setURL(Url::fileURLWithPath(folder.string() + "/"));
    auto drop = MenuEditorDrop::transferRepresentation(transfer);
    ASSERT_TRUE(drop);
    ASSERT_NE(drop->fileURL(), nullptr);
    auto first = drop->menuItem();
    // Asked twice of the same drop, because the id belongs to the call and not to the drop.
    auto second = drop->menuItem();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->kind, MenuItemKind::fsObject);
    EXPECT_EQ(first->title, "Projects");
    ASSERT_TRUE(first->location);
    EXPECT_EQ(first->location->path, folder.string());
    EXPECT_EQ(first->location->displayName, "Projects");
    ASSERT_TRUE(first->location->bookmark);
    // The bookmark is resolved instead of compared by its bytes, and the URL is normalized because
    // its spelling may differ from the folder's, for example by a slash.
    auto resolved = platform::resolveBookmarkData(*first->location->bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(model::normalizedPath(resolved->url), folder.string());
    EXPECT_TRUE(first->children.empty());
    EXPECT_FALSE(first->keyEquivalent);
    EXPECT_FALSE(first->isHidden);
}

TEST_F(MenuEditorDropTest, DroppedFileWithoutBookmarkStillGivesAnItem) {
    // Nothing is created at this path, so the item has to rest on the path alone. The space in the
    // name must come back as a space in both path and title.
    auto missing = dir.path() / "Missing Report.pdf";
    auto drop = MenuEditorDrop::file(Url::fileURLWithPath(missing.string()));
    auto item = drop.menuItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->location);
    EXPECT_FALSE(item->location->bookmark);
    EXPECT_EQ(item->location->path, missing.string());
    EXPECT_EQ(item->title, "Missing Report.pdf");
}

TEST_F(MenuEditorDropTest, WebLinkIsNotAFile) {
    TransferItem transfer;
    transfer.setURL(*Url::parse("https://example.com/page"));
    auto drop = MenuEditorDrop::transferRepresentation(transfer);
    ASSERT_FALSE(drop);
    // The URL itself is well formed, so the error is the alternative for non-files and not the
    // Failure that unreadable payloads give.
    EXPECT_TRUE(std::holds_alternative<MenuEditorDrop::NotAFile>(drop.error()));
}

TEST_F(MenuEditorDropTest, ItemIsPreferredOverAURLOfTheSameDrag) {
    MenuItem item(MenuItemKind::sleep);
    // The URL is set before the item, so a reader that took the first usable representation would
    // choose wrongly.
    auto transfer = offering(ContentType::url(), "https://example.com/\r\n");
    transfer.setData(model::menuItemContentType(), *model::encodeDraggedItem(item));
    auto drop = MenuEditorDrop::transferRepresentation(transfer);
    ASSERT_TRUE(drop);
    ASSERT_NE(drop->draggedItem(), nullptr);
    EXPECT_EQ(*drop->draggedItem(), item);
}

TEST_F(MenuEditorDropTest, UnreadablePayloadsFailTheDrop) {
    auto valid = *model::encodeDraggedItem(MenuItem(MenuItemKind::sleep));
    auto withoutKey = valid;
    // 18 is the length of the key with its two quotes. The result is still well-formed JSON, so
    // the missing key is the only reason to refuse it.
    withoutKey.replace(withoutKey.find("\"unrecognizedKeys\""), 18, "\"somethingElse\"");
    struct Case {
        const char* name;
        TransferItem transfer;
    };
    // Payloads stop at different stages: parsing, shape, required keys, depth, choice of
    // representation, and a URL list that holds nothing but a comment line.
    std::vector<Case> cases{
        {"malformed JSON", offering(model::menuItemContentType(), "{\"id\": ")},
        {"not an object", offering(model::menuItemContentType(), "[1, 2]")},
        {"missing required key", offering(model::menuItemContentType(), withoutKey)},
        {"nested too deeply", offering(model::menuItemContentType(), nestedJson(101))},
        {"neither item nor URL", offering(ContentType::exportedType("com.example.other"), "x")},
        {"URL list without a URL", offering(ContentType::url(), "# nothing\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto drop = MenuEditorDrop::transferRepresentation(c.transfer);
        ASSERT_FALSE(drop);
        EXPECT_TRUE(std::holds_alternative<platform::Failure>(drop.error()));
    }
    // The same generator with one level less is accepted, which shows that the case with 101
    // levels fails for its depth and not for its form.
    auto deepest = MenuEditorDrop::transferRepresentation(
        offering(model::menuItemContentType(), nestedJson(100)));
    EXPECT_TRUE(deepest);
}
