/*
 * Sends trees of menu items through the property list and JSON coders and pins the stored form:
 * its keys, its value types and the input that must be refused. The property list coder takes a
 * whole array and the JSON coder a single item, a difference that coders() hides from the
 * round-trip tests. Refusals are mostly tested by changing one thing in a valid item, so that the
 * failure has one cause. Both coders report failure through std::expected and share the limit
 * maximumItemDepth.
 */
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/menu_item_coding.h"
#include "support/sim_test.h"

using model::ItemLocation;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using platform::PlistValue;
using Json = nlohmann::json;

namespace {

// Gives the optional fields values unlike their defaults, so a coder that drops one fails the
// comparison. The bookmark holds a zero byte and bytes above 0x7f, which would not survive being
// handled as C text or UTF-8. The negative scan depth needs a signed number in both forms.
MenuItem fullItem() {
    MenuItem item(MenuItemKind::fsObject);
    item.title = "Mail";
    item.location = ItemLocation{std::vector<std::uint8_t>{0, 1, 0xfe, 0xff},
                                 "/Applications/Mail.app", "Mail.app"};
    item.keyEquivalent =
        KeyEquivalentSpec{KeyEquivalentSpec::Trigger::character("K"), true, false, true, false};
    item.isHidden = true;
    item.scanDepth = -3;
    // "3" is a text that looks like a number; it must come back as text and not turn into an
    // integer.
    item.unrecognizedKeys = {{"Extra", "3"}, {"Note", "x"}};
    return item;
}

// Gathers the shapes that are easily lost in coding: a title that is empty but present, a named
// trigger beside a character one, a location without contents, and a kind known only by its raw
// text.
std::vector<MenuItem> sampleTree() {
    MenuItem submenu(MenuItemKind::submenu);
    submenu.title = "";
    submenu.children.push_back(fullItem());
    MenuItem named(MenuItemKind::sleep);
    named.keyEquivalent =
        KeyEquivalentSpec{KeyEquivalentSpec::Trigger::named("F5"), false, true, false, true};
    submenu.children.push_back(named);
    MenuItem emptyLocation(MenuItemKind::fsObject);
    // A present but empty location is a different value from no location at all, and both coders
    // have to keep them apart.
    emptyLocation.location = ItemLocation{};
    submenu.children.push_back(emptyLocation);
    return {submenu, MenuItem(MenuItemKind::unknownKind("Bogus")),
            MenuItem(MenuItemKind::separator)};
}

// The two coders behind one face, so each case runs through both.
struct Coder {
    const char* name;
    // Encoding and decoding errors come back through the same result, so a caller sees either as a
    // failed round trip.
    std::function<std::expected<std::vector<MenuItem>, platform::Failure>(
        const std::vector<MenuItem>&)>
        roundTrip;
};

std::vector<Coder> coders() {
    return {
        {"plist",
         [](const std::vector<MenuItem>& items)
             -> std::expected<std::vector<MenuItem>, platform::Failure> {
             auto encoded = model::encodePlistItems(items);
             if (!encoded)
                 return std::unexpected(encoded.error());
             return model::decodePlistItems(*encoded);
         }},
        {"json",
         [](const std::vector<MenuItem>& items)
             -> std::expected<std::vector<MenuItem>, platform::Failure> {
             std::vector<MenuItem> out;
             // A JSON text holds one item, so the array is rebuilt item by item. The first failure
             // ends the trip and drops the items already decoded.
             for (auto& item : items) {
                 auto text = model::encodeJsonItem(item);
                 if (!text)
                     return std::unexpected(text.error());
                 auto decoded = model::decodeJsonItem(*text);
                 if (!decoded)
                     return std::unexpected(decoded.error());
                 out.push_back(std::move(*decoded));
             }
             return out;
         }},
    };
}

// Holds the five keys that decoding requires and no optional one. Tests add to it or erase from
// it, so it has to stay decodable as it is.
PlistValue::Dictionary minimalItem() {
    return {{"id", PlistValue::string("0F8FAD5B-D9CB-469F-A165-70867728950E")},
            {"kind", PlistValue::string("Sleep")},
            {"children", PlistValue::array()},
            {"isHidden", PlistValue::boolean(false)},
            {"unrecognizedKeys", PlistValue::dictionary()}};
}

// The four flags are written although they are false, because a shortcut that lacks one is
// refused.
PlistValue keyEquivalent(PlistValue::Dictionary trigger) {
    return PlistValue::dictionary({{"trigger", PlistValue::dictionary(std::move(trigger))},
                                   {"shift", PlistValue::boolean(false)},
                                   {"option", PlistValue::boolean(false)},
                                   {"control", PlistValue::boolean(false)},
                                   {"noCommand", PlistValue::boolean(false)}});
}

std::expected<std::vector<MenuItem>, platform::Failure> decodeOne(PlistValue::Dictionary item) {
    return model::decodePlistItems(PlistValue::array({PlistValue::dictionary(std::move(item))}));
}

// Builds from the inside out: it starts with the innermost item and wraps it depth - 1 times, so
// chain(1) is a lone item and chain(3) is an item inside two parents. Moving the item at each step
// avoids copying the growing subtree.
MenuItem chain(int depth) {
    MenuItem item(MenuItemKind::submenu);
    for (int i = 1; i < depth; ++i) {
        MenuItem parent(MenuItemKind::submenu);
        parent.children.push_back(std::move(item));
        item = std::move(parent);
    }
    return item;
}

} // namespace

class MenuItemCodingTest : public SimTest {};

TEST_F(MenuItemCodingTest, TreesRoundTripThroughBothCoders) {
    auto tree = sampleTree();
    for (auto& coder : coders()) {
        auto back = coder.roundTrip(tree);
        ASSERT_TRUE(back) << coder.name << ": " << back.error().description;
        EXPECT_EQ(*back, tree) << coder.name;
        // Checked on its own because the kind is unknown to the program: its raw text is what has
        // to survive.
        EXPECT_EQ((*back)[1].kind.rawString(), "Bogus") << coder.name;
        EXPECT_TRUE((*back)[0].children[2].location) << coder.name;
    }
}

TEST_F(MenuItemCodingTest, TheBinaryFormWrittenStraightFromTheItemsReadsAsTheArray) {
    // Two copies, so that shared texts and Booleans are used again across items.
    auto tree = sampleTree();
    // Built by a second call, not copied, so texts such as the titles and paths repeat across
    // separately made items.
    auto again = sampleTree();
    tree.insert(tree.end(), again.begin(), again.end());
    // Adds a branch at exactly the permitted depth, so the direct writer is also tested at its
    // limit.
    tree.push_back(chain(model::maximumItemDepth));
    auto bytes = model::encodeBinaryPlistItems(tree);
    ASSERT_TRUE(bytes) << bytes.error().description;
    // Compares what the bytes read back as with the tree form, so the test does not depend on how
    // the binary file is laid out.
    EXPECT_EQ(platform::readPropertyList(*bytes), model::encodePlistItems(tree));

    // The direct writer does its own walk over the items, so the depth limit must be shown to hold
    // here as well as in the other encoder.
    auto tooDeep = model::encodeBinaryPlistItems({chain(model::maximumItemDepth + 1)});
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error().code, model::coder_error::invalidValue);
    MenuItem notUtf8(MenuItemKind::sleep);
    // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, so the title is not valid text.
    // The error is the property list writer's, in the Cocoa domain, and not one of the coder's
    // codes.
    notUtf8.title = "\xC3";
    auto refused = model::encodeBinaryPlistItems({notUtf8});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(
        refused.error().is(platform::cocoaErrorDomain, platform::cocoa::propertyListWriteInvalid));
    // An empty list still gives a complete file that holds an empty array; it does not give an
    // empty run of bytes.
    auto empty = model::encodeBinaryPlistItems({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(platform::readPropertyList(*empty), PlistValue::array());
}

TEST_F(MenuItemCodingTest, DecodingATreeItOwnsGivesTheSameItems) {
    auto tree = sampleTree();
    auto encoded = model::encodePlistItems(tree);
    ASSERT_TRUE(encoded);
    // The copy is handed over to the decoder and not read again. The original stays whole for the
    // second decoding, which must give the same items from a tree the decoder may not take apart.
    auto owned = *encoded;
    auto moved = model::decodePlistItems(std::move(owned));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, tree);
    EXPECT_EQ(*model::decodePlistItems(*encoded), tree);
}

TEST_F(MenuItemCodingTest, ACharacterOfUpToThreeCodePointsSurvivesBothCoders) {
    // The limit counts code points, not bytes: "FFI" has three, E with its combining accent two,
    // and the emoji one, though that takes four bytes in UTF-8.
    for (const char* key : {"SS", "FFI", "E\u0301", "\U0001F600"}) {
        MenuItem item(MenuItemKind::sleep);
        item.keyEquivalent = KeyEquivalentSpec{KeyEquivalentSpec::Trigger::character(key)};
        for (auto& coder : coders()) {
            auto back = coder.roundTrip({item});
            ASSERT_TRUE(back) << coder.name;
            EXPECT_EQ((*back)[0].keyEquivalent->trigger.text, key) << coder.name;
            // The keys have no lower-case letters, so the printed form is the key unchanged behind
            // the sign for Command. That sign appears because noCommand is left at false.
            EXPECT_EQ((*back)[0].keyEquivalent->description(), "⌘" + std::string(key));
        }
    }
}

TEST_F(MenuItemCodingTest, PlistFormWritesTheKeysAndTypesOfTheStoredMenu) {
    auto encoded = model::encodePlistItems({fullItem(), MenuItem(MenuItemKind::separator)});
    ASSERT_TRUE(encoded);
    auto& full = (*encoded->asArray())[0];
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(full.find("id")->asString()->size(), 36u);
    EXPECT_EQ(*full.find("kind")->asString(), "FSObject");
    EXPECT_EQ(*full.find("title")->asString(), "Mail");
    EXPECT_TRUE(full.find("children")->asArray()->empty());
    EXPECT_EQ(*full.find("isHidden")->asBoolean(), true);
    EXPECT_EQ(*full.find("scanDepth")->asInteger(), -3);
    EXPECT_EQ(*full.find("unrecognizedKeys")->find("Extra")->asString(), "3");
    auto* location = full.find("location");
    EXPECT_EQ(*location->find("bookmark")->asData(), (std::vector<std::uint8_t>{0, 1, 0xfe, 0xff}));
    EXPECT_EQ(*location->find("path")->asString(), "/Applications/Mail.app");
    auto* shortcut = full.find("keyEquivalent");
    EXPECT_EQ(*shortcut->find("trigger")->find("character")->asString(), "K");
    // Only the key for the trigger's own kind is written. A second key would matter on reading,
    // where "character" is preferred to "named".
    EXPECT_EQ(shortcut->find("trigger")->asDictionary()->size(), 1u);
    EXPECT_EQ(*shortcut->find("control")->asBoolean(), true);
    EXPECT_EQ(*shortcut->find("noCommand")->asBoolean(), false);

    auto& bare = (*encoded->asArray())[1];
    // The size and the loop together fix the exact set of keys. Title, location, keyEquivalent and
    // scanDepth are left out when they have no value, not stored as some empty value.
    EXPECT_EQ(bare.asDictionary()->size(), 5u);
    for (const char* key : {"id", "kind", "children", "isHidden", "unrecognizedKeys"})
        EXPECT_TRUE(bare.find(key)) << key;
}

TEST_F(MenuItemCodingTest, JsonFormWritesTheBookmarkAsBase64AndAnEmptyLocationAsAnObject) {
    auto text = model::encodeJsonItem(fullItem());
    ASSERT_TRUE(text);
    auto json = Json::parse(*text);
    // The bytes 00 01 FE give "AAH+", and the last byte FF gives "/w" with two padding signs. The
    // result contains both + and /, so it also tells the standard Base64 alphabet from the URL
    // variant.
    EXPECT_EQ(json["location"]["bookmark"], "AAH+/w==");
    EXPECT_EQ(json["scanDepth"], -3);
    EXPECT_EQ(json["isHidden"], true);
    EXPECT_EQ(json["keyEquivalent"]["trigger"]["character"], "K");

    MenuItem empty(MenuItemKind::fsObject);
    empty.location = ItemLocation{};
    auto emptyJson = Json::parse(*model::encodeJsonItem(empty));
    // An empty object keeps the location present when it is read back. A missing title, by
    // contrast, has no key at all, not even a null.
    EXPECT_TRUE(emptyJson["location"].is_object());
    EXPECT_TRUE(emptyJson["location"].empty());
    EXPECT_TRUE(emptyJson["unrecognizedKeys"].is_object());
    EXPECT_TRUE(emptyJson["children"].is_array());
    EXPECT_FALSE(emptyJson.contains("title"));
}

TEST_F(MenuItemCodingTest, TriggerReadingRules) {
    struct Row {
        const char* name;
        PlistValue::Dictionary trigger;
        std::optional<KeyEquivalentSpec::Trigger> expected;
    };
    using T = KeyEquivalentSpec::Trigger;
    // A character that is not empty wins over a name, and an empty one counts as absent. One of
    // the wrong type fails at once, even beside a usable name. Up to three code points are read
    // whole, so "ab" stays "ab". Longer text is cut to its first full character: "abcd" gives "a",
    // while e with two combining marks followed by "xy" keeps all three code points of the
    // accented letter.
    for (auto& row : std::initializer_list<Row>{
             {"character", {{"character", PlistValue::string("K")}}, T::character("K")},
             {"empty character falls to named",
              {{"character", PlistValue::string("")}, {"named", PlistValue::string("F5")}},
              T::named("F5")},
             {"character wins over named",
              {{"character", PlistValue::string("a")}, {"named", PlistValue::string("esc")}},
              T::character("a")},
             {"two characters read whole",
              {{"character", PlistValue::string("ab")}},
              T::character("ab")},
             {"four code points keep the first character",
              {{"character", PlistValue::string("abcd")}},
              T::character("a")},
             {"first character may be several code points",
              {{"character", PlistValue::string("e\u0301\u0302xy")}},
              T::character("e\u0301\u0302")},
             {"named as stored", {{"named", PlistValue::string("Esc")}}, T::named("Esc")},
             {"neither", {}, std::nullopt},
             {"only empty character", {{"character", PlistValue::string("")}}, std::nullopt},
             {"character of the wrong type",
              {{"character", PlistValue::integer(1)}, {"named", PlistValue::string("f1")}},
              std::nullopt},
             {"named of the wrong type", {{"named", PlistValue::boolean(true)}}, std::nullopt},
         }) {
        auto item = minimalItem();
        item["keyEquivalent"] = keyEquivalent(row.trigger);
        auto decoded = decodeOne(item);
        // No expected trigger means that the whole decoding fails; the item is not returned
        // without its shortcut.
        if (row.expected) {
            ASSERT_TRUE(decoded) << row.name;
            EXPECT_EQ((*decoded)[0].keyEquivalent->trigger, *row.expected) << row.name;
            EXPECT_EQ((*decoded)[0].keyEquivalent->trigger.kind, row.expected->kind) << row.name;
        } else {
            EXPECT_FALSE(decoded) << row.name;
        }
    }
}

TEST_F(MenuItemCodingTest, AMalformedItemFailsTheWholeArray) {
    struct Row {
        const char* name;
        std::function<void(PlistValue::Dictionary&)> change;
    };
    // The returned function keeps only the pointer to the key, which works because the callers
    // pass string literals, and those live as long as the program.
    auto without = [](const char* key) {
        return [key](PlistValue::Dictionary& item) { item.erase(key); };
    };
    auto set = [](const char* key, PlistValue value) {
        return [key, value](PlistValue::Dictionary& item) { item[key] = value; };
    };
    // Starts from a complete shortcut, so the erased key is the one thing that can make decoding
    // fail.
    auto shortcutWithout = [](const char* key) {
        return [key](PlistValue::Dictionary& item) {
            auto shortcut = keyEquivalent({{"character", PlistValue::string("K")}});
            shortcut.asDictionary()->erase(key);
            item["keyEquivalent"] = shortcut;
        };
    };
    // Values are not converted between types: integer 0 is no Boolean, the real number 2 is no
    // integer, and Base64 text is no bookmark in a property list, although JSON stores it that
    // way.
    for (auto& row : std::initializer_list<Row>{
             {"no id", without("id")},
             {"no kind", without("kind")},
             {"no children", without("children")},
             {"no isHidden", without("isHidden")},
             {"no unrecognizedKeys", without("unrecognizedKeys")},
             {"id not a UUID", set("id", PlistValue::string("not-a-uuid"))},
             {"id not text", set("id", PlistValue::integer(1))},
             {"kind not text", set("kind", PlistValue::integer(1))},
             {"title not text", set("title", PlistValue::integer(1))},
             {"children not an array", set("children", PlistValue::dictionary())},
             {"child not an item", set("children", PlistValue::array({PlistValue::string("x")}))},
             {"isHidden an integer", set("isHidden", PlistValue::integer(0))},
             {"scanDepth a Boolean", set("scanDepth", PlistValue::boolean(true))},
             {"scanDepth a real", set("scanDepth", PlistValue::real(2))},
             {"unrecognized value not text",
              set("unrecognizedKeys", PlistValue::dictionary({{"a", PlistValue::string("x")},
                                                              {"b", PlistValue::integer(3)}}))},
             {"location not keyed", set("location", PlistValue::string("/x"))},
             {"bookmark not data",
              set("location", PlistValue::dictionary({{"bookmark", PlistValue::string("AAAA")}}))},
             {"path not text",
              set("location", PlistValue::dictionary({{"path", PlistValue::integer(1)}}))},
             {"keyEquivalent not keyed", set("keyEquivalent", PlistValue::string("K"))},
             {"shortcut without noCommand", shortcutWithout("noCommand")},
             {"shortcut without shift", shortcutWithout("shift")},
             {"shortcut without trigger", shortcutWithout("trigger")},
         }) {
        auto broken = minimalItem();
        row.change(broken);
        // The broken item follows a good one, so the test fails if the decoder skips bad items or
        // returns those read before the error.
        auto array = PlistValue::array(
            {PlistValue::dictionary(minimalItem()), PlistValue::dictionary(broken)});
        EXPECT_FALSE(model::decodePlistItems(array)) << row.name;
    }
    EXPECT_FALSE(model::decodePlistItems(PlistValue::dictionary()));
}

TEST_F(MenuItemCodingTest, MissingOptionalKeysGiveNoneAndUnknownKeysAreIgnored) {
    auto item = minimalItem();
    item["somethingElse"] = PlistValue::integer(5);
    // A location whose only key is unknown still counts as present. It decodes to an empty
    // ItemLocation, as checked at the end, and not to none.
    item["location"] = PlistValue::dictionary({{"extra", PlistValue::integer(1)}});
    auto decoded = decodeOne(item);
    ASSERT_TRUE(decoded);
    auto& only = (*decoded)[0];
    EXPECT_EQ(only.id.string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(only.kind, MenuItemKind::sleep);
    EXPECT_FALSE(only.title);
    EXPECT_FALSE(only.keyEquivalent);
    EXPECT_FALSE(only.scanDepth);
    ASSERT_TRUE(only.location);
    EXPECT_EQ(*only.location, ItemLocation{});
}

// The id stays the same UUID, but its text is normalised, so reading and writing a stored menu can
// change its bytes.
TEST_F(MenuItemCodingTest, AnIdInLowerCaseIsReadAndWrittenBackInUpperCase) {
    auto item = minimalItem();
    item["id"] = PlistValue::string("0f8fad5b-d9cb-469f-a165-70867728950e");
    auto decoded = decodeOne(item);
    ASSERT_TRUE(decoded);
    auto encoded = model::encodePlistItems(*decoded);
    EXPECT_EQ(*(*encoded->asArray())[0].find("id")->asString(),
              "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(MenuItemCodingTest, JsonDecodingFailures) {
    auto good = Json::parse(*model::encodeJsonItem(fullItem()));
    // Proves that the unchanged text decodes. Without this, the refusals below could come from a
    // fault shared by every row.
    ASSERT_TRUE(model::decodeJsonItem(good.dump()));
    struct Row {
        const char* name;
        std::function<void(Json&)> change;
    };
    // Beyond wrong types, the rows cover values that JSON itself accepts: 18446744073709551615 is
    // the largest unsigned 64-bit number and too big for a signed one, and "A A=" is a string with
    // a space among the Base64 digits. A malformed child fails its parent as well.
    for (auto& row : std::initializer_list<Row>{
             {"bookmark not Base64", [](Json& j) { j["location"]["bookmark"] = "A A="; }},
             {"bookmark as bytes", [](Json& j) { j["location"]["bookmark"] = Json::array({1}); }},
             {"isHidden a number", [](Json& j) { j["isHidden"] = 0; }},
             {"scanDepth a fraction", [](Json& j) { j["scanDepth"] = 1.5; }},
             {"scanDepth out of range", [](Json& j) { j["scanDepth"] = 18446744073709551615ull; }},
             {"scanDepth text", [](Json& j) { j["scanDepth"] = "2"; }},
             {"no unrecognizedKeys", [](Json& j) { j.erase("unrecognizedKeys"); }},
             {"no noCommand", [](Json& j) { j["keyEquivalent"].erase("noCommand"); }},
             {"child malformed", [](Json& j) { j["children"] = Json::array({Json::object()}); }},
             {"not an object", [](Json& j) { j = Json::array(); }},
         }) {
        auto changed = good;
        row.change(changed);
        EXPECT_FALSE(model::decodeJsonItem(changed.dump())) << row.name;
    }
    // These are raw texts because they cannot be made by dumping a JSON value: 0xff never occurs
    // in UTF-8, and the library's dump throws on such a string by default.
    for (const char* text : {"", "{", "null", "{\"id\": \"\xff\"}", "[1,2"})
        EXPECT_FALSE(model::decodeJsonItem(text)) << text;
    // Tests extreme nesting that is never closed. The call has to return a failure, so parsing
    // must not use up the call stack on the way down.
    EXPECT_FALSE(model::decodeJsonItem(std::string(100000, '[')));
}

TEST_F(MenuItemCodingTest, TreesDeeperThanTheLimitAreRefusedByBothCoders) {
    // One tree sits exactly at the limit and the other one level beyond it, so an error by one in
    // either direction shows up.
    auto deepest = chain(model::maximumItemDepth);
    auto tooDeep = chain(model::maximumItemDepth + 1);

    auto plist = model::encodePlistItems({deepest});
    ASSERT_TRUE(plist);
    auto decoded = model::decodePlistItems(*plist);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0], deepest);
    auto refused = model::encodePlistItems({tooDeep});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, model::coder_error::invalidValue);

    // A stored tree one level too deep (written by hand) fails to decode.
    auto nested = *plist;
    // Follows the first child down to the item without children. The pointer leads into nested,
    // which is a copy, so the edit leaves the encoded tree as it was.
    auto* innermost = &(*nested.asArray())[0];
    while (!innermost->find("children")->asArray()->empty())
        innermost = &(*(*innermost->asDictionary())["children"].asArray())[0];
    // Copied before the parent changes, so the new child has an empty list of its own. Appending
    // it takes the tree from maximumItemDepth levels to one more, which the encoder would have
    // refused to write.
    auto leaf = (*innermost->asDictionary());
    (*innermost->asDictionary())["children"] = PlistValue::array({PlistValue::dictionary(leaf)});
    EXPECT_FALSE(model::decodePlistItems(nested));

    auto json = model::encodeJsonItem(deepest);
    ASSERT_TRUE(json);
    EXPECT_TRUE(model::decodeJsonItem(*json));
    EXPECT_FALSE(model::encodeJsonItem(tooDeep));
    auto deeperJson = Json::parse(*json);
    // The same edit on the JSON form. A pointer is used because a reference could not be moved on
    // to the next level.
    auto* inner = &deeperJson;
    while (!(*inner)["children"].empty())
        inner = &(*inner)["children"][0];
    (*inner)["children"] = Json::array({*inner});
    EXPECT_FALSE(model::decodeJsonItem(deeperJson.dump()));
}
