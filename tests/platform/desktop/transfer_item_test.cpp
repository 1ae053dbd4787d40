/*
 * Checks the items that carry data between applications, each a list of MIME types with their
 * bytes. The tests cover how a type gets its MIME name, how representations are set and replaced,
 * how a URL is read from a text/uri-list, and how a pasteboard is split into items and joined
 * again.
 */
#include <gtest/gtest.h>

#include "platform/desktop/transfer_item.h"

using platform::ContentType;
using platform::TransferItem;
using platform::Url;

TEST(ContentType, ExportedTypeTravelsUnderALowerCaseApplicationMimeType) {
    // Only the MIME type is put in lower case; the identifier keeps its capitals.
    auto type = ContentType::exportedType("com.example.Thing.part");
    EXPECT_EQ(type.identifier, "com.example.Thing.part");
    EXPECT_EQ(type.mimeType, "application/x-com.example.thing.part");
}

TEST(TransferItem, KeepsOneRepresentationPerMimeTypeInTheOrderOffered) {
    auto json = ContentType::exportedType("com.example.json-thing");
    TransferItem item;
    item.setData(json, "{}");
    item.setURL(Url::fileURLWithPath("/tmp/a b"));
    // Setting a type again replaces its bytes in place, so there are two representations, not
    // three, and the JSON keeps its position ahead of the URL.
    item.setData(json, "{\"a\":1}");
    ASSERT_EQ(item.representations().size(), 2u);
    EXPECT_EQ(item.representations()[0].first, json.mimeType);
    EXPECT_EQ(*item.data(json), "{\"a\":1}");
    EXPECT_EQ(item.representations()[1],
              (TransferItem::Representation{"text/uri-list", "file:///tmp/a%20b\r\n"}));
    EXPECT_FALSE(item.offers(ContentType::exportedType("com.example.other")));
}

TEST(TransferItem, URLIsTheFirstOfTheListSkippingComments) {
    struct Case {
        const char* list;
        std::optional<std::string> url;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"file:///tmp/a\r\nfile:///tmp/b\r\n", "file:///tmp/a"},
             {"# from a file manager\r\n\r\nhttps://example.com/x\r\n", "https://example.com/x"},
             {"file:///tmp/no-line-end", "file:///tmp/no-line-end"},
             {"file:///tmp/bare-newline\nfile:///tmp/c\n", "file:///tmp/bare-newline"},
             {"not a url\r\nfile:///tmp/d\r\n", "file:///tmp/d"},
             {"# only a comment\r\n", std::nullopt},
             {"", std::nullopt},
         }) {
        TransferItem item;
        item.setData(ContentType::url(), c.list);
        auto url = item.url();
        EXPECT_EQ(url ? std::optional(url->string()) : std::nullopt, c.url) << c.list;
    }
    EXPECT_EQ(TransferItem().url(), std::nullopt);
}

TEST(TransferItem, APasteboardGivesOneItemForItsOwnDataAndOneForEachURL) {
    // The thing type appears twice and the first bytes are kept, the reverse of setData, where the
    // later ones win.
    std::vector<TransferItem::Representation> pasteboard{
        {"application/x-thing", "{}"},
        {"text/uri-list", "# from a file manager\r\nfile:///a.txt\r\nfile:///b%20c/\r\n"},
        {"text/plain", "/a.txt"},
        {"application/x-thing", "{ignored}"},
    };
    auto items = platform::transferItemsFromPasteboard(pasteboard);
    // Three items: one holding the data that is not a URL list, then one for each of the two URLs.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].representations(),
              (std::vector<TransferItem::Representation>{{"application/x-thing", "{}"},
                                                         {"text/plain", "/a.txt"}}));
    EXPECT_EQ(items[1].url(), Url::fileURLWithPath("/a.txt"));
    // The escaped space is decoded and the final slash kept, so the folder compares equal to its
    // path.
    EXPECT_EQ(items[2].url(), Url::fileURLWithPath("/b c/"));
    // With neither data nor URLs there is no item at all, rather than one empty item; a list
    // holding only a comment counts as no URLs.
    EXPECT_TRUE(platform::transferItemsFromPasteboard({}).empty());
    EXPECT_TRUE(platform::transferItemsFromPasteboard({{"text/uri-list", "# none\r\n"}}).empty());

    // And back: the other representations first, every URL in one list.
    EXPECT_EQ(platform::pasteboardRepresentations(items),
              (std::vector<TransferItem::Representation>{
                  {"application/x-thing", "{}"},
                  {"text/plain", "/a.txt"},
                  {"text/uri-list", "file:///a.txt\r\nfile:///b%20c/\r\n"}}));
}
