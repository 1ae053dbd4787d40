/*
 * Turns menu items into their keyed form and back. One set of templates walks the items, and a
 * format type supplies the containers and scalars, so the formats share the same keys and rules.
 * Reading alternates between decodeItems and decodeItem, writing between encodeItems and
 * encodeItem; both start at depth 1 and stop past maximumItemDepth. The first failure travels up
 * as the error side of a Result and ends the whole walk. Writing goes through a format instance,
 * because the binary format keeps its encoder and its open dictionaries there.
 */
#include "model/menu_item_coding.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <type_traits>

#include "platform/plist/binary_property_list_encoder.h"
#include "platform/text/base64.h"
#include "platform/text/text.h"

namespace model {

namespace {

using platform::Failure;
using platform::PlistValue;
template <class T>
using Result = std::expected<T, Failure>;
using Json = nlohmann::json;

Failure missingValue(std::string_view key) {
    return Failure::cocoa(coder_error::valueNotFound,
                          "The data couldn’t be read because it is missing. (No value for key “" +
                              std::string(key) + "”.)");
}

Failure corrupt(std::string_view detail) {
    return Failure::cocoa(coder_error::readCorrupt,
                          "The data couldn’t be read because it isn’t in the correct format. (" +
                              std::string(detail) + ")");
}

Failure wrongType(std::string_view key) {
    return corrupt("The value for key “" + std::string(key) + "” has the wrong type.");
}

Failure tooDeep() {
    return corrupt("Items are nested more than " + std::to_string(maximumItemDepth) +
                   " levels deep.");
}

// Property-list values as the coded form's containers and scalars. The reading side works on
// Node: the moving form reads a tree that the caller gives up, and takes its texts and data out
// instead of copying them.
template <bool moving>
struct PlistFormatOf {
    using Value = PlistValue;
    using Object = PlistValue::Dictionary;
    using Node = std::conditional_t<moving, PlistValue, const PlistValue>;
    using Text = std::conditional_t<moving, std::string, const std::string>;

    static bool isObject(Node& value) { return value.asDictionary() != nullptr; }
    // A value that is not a dictionary gives null, just as a missing key does, so callers that
    // must tell the two apart check isObject first.
    static Node* member(Node& object, std::string_view key) {
        auto* dictionary = object.asDictionary();
        if (!dictionary)
            return nullptr;
        auto found = dictionary->find(key);
        return found == dictionary->end() ? nullptr : &found->second;
    }
    static Text* string(Node& value) { return value.asString(); }
    static std::optional<bool> boolean(Node& value) {
        auto* flag = value.asBoolean();
        return flag ? std::optional(*flag) : std::nullopt;
    }
    static std::optional<std::int64_t> integer(Node& value) {
        auto* number = value.asInteger();
        return number ? std::optional(*number) : std::nullopt;
    }
    static std::optional<std::vector<std::uint8_t>> data(Node& value) {
        auto* bytes = value.asData();
        if (!bytes)
            return std::nullopt;
        return std::move(*bytes); // a copy when bytes are const
    }
    // In the copying form Text is const, so the move binds to the copy constructor and the tree
    // stays intact. In the moving form the node is left with unspecified text, so no node may be
    // taken from twice.
    static std::string take(Text& text) { return std::move(text); }
    static auto* array(Node& value) { return value.asArray(); }
    template <class Visit>
    static void forEachMember(Node& object, Visit&& visit) {
        // The dictionary pointer is used unchecked: callers must have seen isObject return true
        // for this value.
        for (auto& [key, value] : *object.asDictionary())
            visit(key, value);
    }

    static Value makeString(std::string text) { return PlistValue::string(std::move(text)); }
    static Value makeBoolean(bool flag) { return PlistValue::boolean(flag); }
    static Value makeInteger(std::int64_t number) { return PlistValue::integer(number); }
    static Value makeData(const std::vector<std::uint8_t>& bytes) {
        return PlistValue::data(bytes);
    }
    static Value makeArray(std::vector<Value> elements) {
        return PlistValue::array(std::move(elements));
    }
    static Object makeObject() { return {}; }
    static void set(Object& object, std::string_view key, Value value) {
        object.insert_or_assign(std::string(key), std::move(value));
    }
    static Value finish(Object object) { return PlistValue::dictionary(std::move(object)); }
};
using PlistFormat = PlistFormatOf<false>;
using MovingPlistFormat = PlistFormatOf<true>;

// JSON values; data is Base64 text.
struct JsonFormat {
    using Value = Json;
    using Object = Json;
    using Node = const Json;
    using Text = const std::string;

    static bool isObject(const Value& value) { return value.is_object(); }
    // In nlohmann::json, find on a value that is not an object returns end(), so this also gives
    // null there instead of throwing.
    static const Value* member(const Value& object, std::string_view key) {
        auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }
    static const std::string* string(const Value& value) {
        return value.is_string() ? value.get_ptr<const std::string*>() : nullptr;
    }
    static std::optional<bool> boolean(const Value& value) {
        return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
    }
    static std::optional<std::int64_t> integer(const Value& value) {
        // The unsigned test has to come first, because is_number_integer is true for unsigned
        // numbers too. 9223372036854775807 passes, while 9223372036854775808 would turn negative
        // in the cast and gives nullopt instead, which decodeItem reports as a wrong type. A
        // number such as 2.0 is a float and is refused as well.
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(number);
        }
        if (value.is_number_integer())
            return value.get<std::int64_t>();
        return std::nullopt;
    }
    // A value that is not text and a text that decode gives nothing for look the same to the
    // caller; decodeLocation reports both as a wrong type.
    static std::optional<std::vector<std::uint8_t>> data(const Value& value) {
        auto* text = string(value);
        return text ? platform::base64::decode(*text) : std::nullopt;
    }
    static std::string take(Text& text) { return text; }
    static const Json::array_t* array(const Value& value) {
        return value.is_array() ? value.get_ptr<const Json::array_t*>() : nullptr;
    }
    template <class Visit>
    static void forEachMember(const Value& object, Visit&& visit) {
        for (auto& [key, value] : object.items())
            visit(key, value);
    }

    static Value makeString(std::string text) { return Json(std::move(text)); }
    static Value makeBoolean(bool flag) { return Json(flag); }
    static Value makeInteger(std::int64_t number) { return Json(number); }
    static Value makeData(const std::vector<std::uint8_t>& bytes) {
        return Json(platform::base64::encode(bytes));
    }
    // Going through array_t makes the result an array even when elements is empty, so an item
    // without children gets [] and not null.
    static Value makeArray(std::vector<Value> elements) {
        return Json::array_t(std::make_move_iterator(elements.begin()),
                             std::make_move_iterator(elements.end()));
    }
    // This starts as JSON null; the first set turns it into an object through operator[]. An
    // object that never gets a member is still null when it reaches finish.
    static Object makeObject() { return {}; }
    static void set(Object& object, std::string_view key, Value value) {
        object[std::string(key)] = std::move(value);
    }
    // Without this step an empty dictionary would be written as null. An item without unrecognized
    // keys has to give {}, since decodeItem refuses a value there that is not an object.
    static Value finish(Object object) {
        if (object.is_null())
            object = Json::object();
        return object;
    }
};

// The binary property list itself, written as the items are walked: no value tree.
struct BinaryPlistFormat {
    using Encoder = platform::BinaryPropertyListEncoder;
    using Value = Encoder::Ref;
    // An open dictionary: its entries are the top of the stack from start on. One stack serves
    // them all, so a dictionary is made only once every dictionary inside it is finished.
    struct Object {
        // Index in entries of this dictionary's first pair; it stays right when the vector
        // reallocates, as a pointer would not.
        std::size_t start;
    };

    Object makeObject() { return {entries.size()}; }
    Value makeString(std::string_view text) { return encoder.string(text); }
    Value makeBoolean(bool flag) { return encoder.boolean(flag); }
    Value makeInteger(std::int64_t number) { return encoder.integer(number); }
    Value makeData(const std::vector<std::uint8_t>& bytes) { return encoder.data(bytes); }
    Value makeArray(const std::vector<Value>& elements) { return encoder.array(elements); }
    // The object argument is not looked at: the pair goes on top of the stack and so belongs to
    // the dictionary opened last. Setting a member of an outer dictionary while an inner one is
    // open would put it into the inner one.
    void set(Object&, std::string_view key, Value value) {
        entries.emplace_back(encoder.string(key), value);
    }
    // Makes the dictionary from its pairs, then cuts the stack back to where it began. Say an item
    // has put 4 pairs on an empty stack when its unrecognized keys open at start 4 and add 2:
    // finishing them takes pairs 4 and 5 and cuts back to 4, the item then adds its fifth pair,
    // and its own finish takes all five from 0.
    Value finish(Object object) {
        const Value made = encoder.dictionary(std::span(entries).subspan(object.start));
        entries.resize(object.start);
        return made;
    }

    Encoder encoder;
    // Key and value pairs of all open dictionaries, outermost first; empty again once the
    // outermost one is finished.
    std::vector<std::pair<Value, Value>> entries;
};

// ---- reading

template <class F>
Result<typename F::Node*> required(typename F::Node& object, std::string_view key) {
    // The pointer leads into the object's own storage, so it is good only while that object lives
    // and keeps this member.
    auto* value = F::member(object, key);
    if (!value)
        return std::unexpected(missingValue(key));
    return value;
}

template <class F>
Result<typename F::Text*> requiredString(typename F::Node& object, std::string_view key) {
    auto value = required<F>(object, key);
    if (!value)
        return std::unexpected(value.error());
    // A missing key has already failed with valueNotFound; a present value of another type fails
    // here with readCorrupt.
    auto* text = F::string(**value);
    if (!text)
        return std::unexpected(wrongType(key));
    return text;
}

template <class F>
Result<bool> requiredBoolean(typename F::Node& object, std::string_view key) {
    auto value = required<F>(object, key);
    if (!value)
        return std::unexpected(value.error());
    auto flag = F::boolean(**value);
    if (!flag)
        return std::unexpected(wrongType(key));
    return *flag;
}

// A text that may be missing (null); present with the wrong type fails.
template <class F>
Result<typename F::Text*> optionalString(typename F::Node* value, std::string_view key) {
    // Missing is a success that holds a null pointer, so callers test the Result first and the
    // pointer second.
    if (!value)
        return nullptr;
    auto* text = F::string(*value);
    if (!text)
        return std::unexpected(wrongType(key));
    return text;
}

template <class F>
Result<std::optional<std::string>> takeOptionalString(typename F::Node* value,
                                                      std::string_view key) {
    auto text = optionalString<F>(value, key);
    if (!text)
        return std::unexpected(text.error());
    // This is a success holding an empty optional, not an error; the error case has returned
    // above.
    if (!*text)
        return std::nullopt;
    return F::take(**text);
}

// The text of a character trigger: up to three code points (the longest that an upper-case
// mapping makes, such as "SS" for ß) whole, else the first character.
std::string characterTriggerText(const std::string& text) {
    // Taking the first character right away would cut "SS" down to "S". "SS" has two code points
    // and stays whole, while "abcd" has four and is cut.
    if (platform::text::codePointCount(text) <= 3)
        return text;
    return platform::text::firstCharacter(text);
}

// A character that isn't empty wins over "named". A missing or empty one falls through to "named",
// which is then required: {"character": "", "named": "x"} gives the named trigger x. A character
// of the wrong type fails even when "named" is present.
template <class F>
Result<KeyEquivalentSpec::Trigger> decodeTrigger(typename F::Node& value) {
    if (!F::isObject(value))
        return std::unexpected(wrongType("trigger"));
    auto character = optionalString<F>(F::member(value, "character"), "character");
    if (!character)
        return std::unexpected(character.error());
    if (*character && !(*character)->empty())
        return KeyEquivalentSpec::Trigger::character(characterTriggerText(**character));
    auto named = requiredString<F>(value, "named");
    if (!named)
        return std::unexpected(named.error());
    return KeyEquivalentSpec::Trigger::named(F::take(**named));
}

template <class F>
Result<KeyEquivalentSpec> decodeKeyEquivalent(typename F::Node& value) {
    if (!F::isObject(value))
        return std::unexpected(wrongType("keyEquivalent"));
    KeyEquivalentSpec keySpec;
    auto trigger = required<F>(value, "trigger");
    if (!trigger)
        return std::unexpected(trigger.error());
    auto decoded = decodeTrigger<F>(**trigger);
    if (!decoded)
        return std::unexpected(decoded.error());
    keySpec.trigger = std::move(*decoded);
    // All four flags are required. The encoder writes each of them, false included, so a missing
    // one means malformed data and fails the whole key equivalent.
    for (auto [key, field] :
         {std::pair{"shift", &keySpec.shift}, std::pair{"option", &keySpec.option},
          std::pair{"control", &keySpec.control}, std::pair{"noCommand", &keySpec.noCommand}}) {
        auto flag = requiredBoolean<F>(value, key);
        if (!flag)
            return std::unexpected(flag.error());
        *field = *flag;
    }
    return keySpec;
}

// Each member is optional, so an empty dictionary gives a location with nothing set. A member that
// is present with the wrong type still fails the location, and with it the item.
template <class F>
Result<ItemLocation> decodeLocation(typename F::Node& value) {
    if (!F::isObject(value))
        return std::unexpected(wrongType("location"));
    ItemLocation location;
    if (auto* bookmark = F::member(value, "bookmark")) {
        auto bytes = F::data(*bookmark);
        if (!bytes)
            return std::unexpected(wrongType("bookmark"));
        location.bookmark = std::move(*bytes);
    }
    auto path = takeOptionalString<F>(F::member(value, "path"), "path");
    if (!path)
        return std::unexpected(path.error());
    location.path = std::move(*path);
    auto name = takeOptionalString<F>(F::member(value, "displayName"), "displayName");
    if (!name)
        return std::unexpected(name.error());
    location.displayName = std::move(*name);
    return location;
}

// Declared ahead because decodeItem and decodeItems call each other.
template <class F>
Result<std::vector<MenuItem>> decodeItems(typename F::Node& value, int depth);

// The members of an item's keyed value, gathered in one pass; null when missing.
template <class Node>
struct ItemMembers {
    // These slots point into the dictionary being decoded and own nothing. Taking texts out of the
    // nodes in the moving form leaves the nodes themselves in place, so the pointers stay good
    // until the item is done.
    Node* id = nullptr;
    Node* kind = nullptr;
    Node* title = nullptr;
    Node* children = nullptr;
    Node* location = nullptr;
    Node* keyEquivalent = nullptr;
    Node* isHidden = nullptr;
    Node* scanDepth = nullptr;
    Node* unrecognizedKeys = nullptr;

    // Keys outside the table are skipped without an error and are not kept in the item. A new
    // member needs a slot, an entry here and a step in decodeItem.
    void take(std::string_view key, Node& value) {
        for (auto [name, slot] :
             {std::pair{"id", &id}, std::pair{"kind", &kind}, std::pair{"title", &title},
              std::pair{"children", &children}, std::pair{"location", &location},
              std::pair{"keyEquivalent", &keyEquivalent}, std::pair{"isHidden", &isHidden},
              std::pair{"scanDepth", &scanDepth},
              std::pair{"unrecognizedKeys", &unrecognizedKeys}}) {
            if (key == name) {
                *slot = &value;
                return;
            }
        }
    }
};

template <class F>
Result<MenuItem> decodeItem(typename F::Node& value, int depth) {
    // Checked before anything in the value is read. An item at depth 100 still decodes, and its
    // children are asked for at depth 101: an empty array passes, since no item is visited there,
    // but a single child fails here.
    if (depth > maximumItemDepth)
        return std::unexpected(tooDeep());
    if (!F::isObject(value))
        return std::unexpected(corrupt("An item is not a keyed value."));
    ItemMembers<typename F::Node> members;
    F::forEachMember(value, [&](const std::string& key, typename F::Node& member) {
        members.take(key, member);
    });
    // Required members are checked together up front, so the steps below can dereference these
    // five without a null test. The table's order decides which missing key is reported: an empty
    // dictionary names "id".
    for (auto [name, member] :
         {std::pair{"id", members.id}, std::pair{"kind", members.kind},
          std::pair{"children", members.children}, std::pair{"isHidden", members.isHidden},
          std::pair{"unrecognizedKeys", members.unrecognizedKeys}})
        if (!member)
            return std::unexpected(missingValue(name));

    auto* idText = F::string(*members.id);
    if (!idText)
        return std::unexpected(wrongType("id"));
    auto id = platform::Uuid::parse(*idText);
    if (!id)
        return std::unexpected(corrupt("Attempted to decode UUID from invalid UUID string."));
    auto* kindText = F::string(*members.kind);
    if (!kindText)
        return std::unexpected(wrongType("kind"));

    // An unfamiliar kind is not an error: it becomes an unknown kind that carries its text, so the
    // item can be written back with it.
    MenuItem item(kindFromRawString(*kindText));
    item.id = *id;

    auto title = takeOptionalString<F>(members.title, "title");
    if (!title)
        return std::unexpected(title.error());
    item.title = std::move(*title);

    // The children sit one level deeper. A failure in any of them fails this item, and so the
    // items above it.
    auto children = decodeItems<F>(*members.children, depth + 1);
    if (!children)
        return std::unexpected(children.error());
    item.children = std::move(*children);

    if (members.location) {
        auto decoded = decodeLocation<F>(*members.location);
        if (!decoded)
            return std::unexpected(decoded.error());
        item.location = std::move(*decoded);
    }
    if (members.keyEquivalent) {
        auto decoded = decodeKeyEquivalent<F>(*members.keyEquivalent);
        if (!decoded)
            return std::unexpected(decoded.error());
        item.keyEquivalent = std::move(*decoded);
    }

    auto hidden = F::boolean(*members.isHidden);
    if (!hidden)
        return std::unexpected(wrongType("isHidden"));
    item.isHidden = *hidden;

    if (members.scanDepth) {
        auto number = F::integer(*members.scanDepth);
        if (!number)
            return std::unexpected(wrongType("scanDepth"));
        item.scanDepth = *number;
    }

    if (!F::isObject(*members.unrecognizedKeys))
        return std::unexpected(wrongType("unrecognizedKeys"));
    // The visitor can't return from decodeItem, so it only notes a value that is not text. The
    // remaining members are still visited, and the item is dropped after the loop.
    bool allTexts = true;
    F::forEachMember(*members.unrecognizedKeys,
                     [&](const std::string& key, typename F::Node& member) {
                         if (auto* text = F::string(member))
                             item.unrecognizedKeys.emplace(key, F::take(*text));
                         else
                             allTexts = false;
                     });
    if (!allTexts)
        return std::unexpected(wrongType("unrecognizedKeys"));
    return item;
}

// All elements of one array share the same depth. A bad element discards the items already decoded
// before it, so the caller gets either the whole array or an error.
template <class F>
Result<std::vector<MenuItem>> decodeItems(typename F::Node& value, int depth) {
    auto* elements = F::array(value);
    if (!elements)
        return std::unexpected(corrupt("Expected an array of items."));
    std::vector<MenuItem> items;
    items.reserve(elements->size());
    for (auto& element : *elements) {
        auto item = decodeItem<F>(element, depth);
        if (!item)
            return std::unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

// ---- writing

template <class F>
typename F::Value encodeKeyEquivalent(F& f, const KeyEquivalentSpec& keySpec) {
    auto trigger = f.makeObject();
    f.set(trigger,
          keySpec.trigger.kind == KeyEquivalentSpec::Trigger::Case::character ? "character"
                                                                              : "named",
          f.makeString(keySpec.trigger.text));
    // The trigger is finished before the outer dictionary opens, and is then set as a ready value.
    // In the binary format both would otherwise be open on the one stack.
    auto triggerValue = f.finish(std::move(trigger));
    auto object = f.makeObject();
    f.set(object, "trigger", std::move(triggerValue));
    f.set(object, "shift", f.makeBoolean(keySpec.shift));
    f.set(object, "option", f.makeBoolean(keySpec.option));
    f.set(object, "control", f.makeBoolean(keySpec.control));
    f.set(object, "noCommand", f.makeBoolean(keySpec.noCommand));
    return f.finish(std::move(object));
}

template <class F>
typename F::Value encodeLocation(F& f, const ItemLocation& location) {
    // Only what is present gets a key, so a missing path stays missing after a round trip, while
    // an empty one is written and comes back as empty text.
    auto object = f.makeObject();
    if (location.bookmark)
        f.set(object, "bookmark", f.makeData(*location.bookmark));
    if (location.path)
        f.set(object, "path", f.makeString(*location.path));
    if (location.displayName)
        f.set(object, "displayName", f.makeString(*location.displayName));
    return f.finish(std::move(object));
}

// Declared ahead because encodeItems and encodeItem call each other.
template <class F>
Result<typename F::Value> encodeItem(F& f, const MenuItem& item, int depth);

template <class F>
Result<typename F::Value> encodeItems(F& f, const std::vector<MenuItem>& items, int depth) {
    std::vector<typename F::Value> elements;
    elements.reserve(items.size());
    for (auto& item : items) {
        auto encoded = encodeItem(f, item, depth);
        if (!encoded)
            return std::unexpected(encoded.error());
        // The encoded children wait in this local list, apart from the dictionary entries, until
        // the array is made from them.
        elements.push_back(std::move(*encoded));
    }
    return f.makeArray(std::move(elements));
}

template <class F>
Result<typename F::Value> encodeItem(F& f, const MenuItem& item, int depth) {
    // The same bound as in decodeItem, so a tree that would be refused on reading is never
    // written.
    if (depth > maximumItemDepth)
        return std::unexpected(Failure::cocoa(
            coder_error::invalidValue,
            "The data couldn’t be written because it isn’t in the correct format. (Items are "
            "nested more than " +
                std::to_string(maximumItemDepth) + " levels deep.)"));
    // Children are encoded before this item's dictionary opens. No ancestor's dictionary is open
    // meanwhile, so the binary format's stack holds the entries of one item at a time, however
    // deep the tree is.
    auto children = encodeItems(f, item.children, depth + 1);
    if (!children)
        return std::unexpected(children.error());
    auto object = f.makeObject();
    f.set(object, "id", f.makeString(item.id.string()));
    f.set(object, "kind", f.makeString(item.kind.rawString()));
    if (item.title)
        f.set(object, "title", f.makeString(*item.title));
    f.set(object, "children", std::move(*children));
    // The argument is evaluated before set runs, so the location's dictionary is already finished
    // and off the stack when its pair is added to the item.
    if (item.location)
        f.set(object, "location", encodeLocation(f, *item.location));
    if (item.keyEquivalent)
        f.set(object, "keyEquivalent", encodeKeyEquivalent(f, *item.keyEquivalent));
    f.set(object, "isHidden", f.makeBoolean(item.isHidden));
    if (item.scanDepth)
        f.set(object, "scanDepth", f.makeInteger(*item.scanDepth));
    // Written even when empty, because decodeItem requires the key; the same goes for children and
    // isHidden.
    auto unrecognized = f.makeObject();
    for (auto& [key, value] : item.unrecognizedKeys)
        f.set(unrecognized, key, f.makeString(value));
    f.set(object, "unrecognizedKeys", f.finish(std::move(unrecognized)));
    return f.finish(std::move(object));
}

// JSON nesting beyond this is refused before parsing; the deepest item tree needs far less.
constexpr int maximumJsonDepth = 512;

// Follows only brackets and strings and checks nothing else, so malformed text can pass and is
// left to Json::parse. An item adds two levels, its object and its children array: one at depth
// 100 opens at level 199, and the trigger inside its key equivalent reaches 201, well below the
// limit.
bool nestsTooDeeply(std::string_view json) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (inString) {
            // Steps over the escaped character, so that an escaped quote does not end the string
            // and brackets after it still count as text. A backslash as the last byte moves i past
            // the end, and the loop stops.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The count goes up before the test: 512 open brackets pass, the 513th is refused.
            if (++depth > maximumJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::expected<PlistValue, Failure> encodePlistItems(const std::vector<MenuItem>& items) {
    PlistFormat format;
    return encodeItems(format, items, 1);
}

std::expected<std::vector<std::uint8_t>, Failure>
encodeBinaryPlistItems(const std::vector<MenuItem>& items) {
    BinaryPlistFormat format;
    auto top = encodeItems(format, items, 1);
    if (!top)
        return std::unexpected(top.error());
    // The top reference belongs to this encoder, so the same one has to finish the list. After an
    // error the format goes out of scope with what was written so far.
    return format.encoder.finish(*top);
}

std::expected<std::vector<MenuItem>, Failure> decodePlistItems(const PlistValue& array) {
    return decodeItems<PlistFormat>(array, 1);
}

std::expected<std::vector<MenuItem>, Failure> decodePlistItems(PlistValue&& array) {
    // The local keeps the tree alive while nodes are read through pointers into it, and as a
    // non-const lvalue it lets texts be moved out. The caller's array is given up even when
    // decoding fails.
    auto owned = std::move(array);
    return decodeItems<MovingPlistFormat>(owned, 1);
}

std::expected<std::string, Failure> encodeJsonItem(const MenuItem& item) {
    JsonFormat format;
    auto value = encodeItem(format, item, 1);
    if (!value)
        return std::unexpected(value.error());
    // With its default settings dump throws on text that is not valid UTF-8. The exception is
    // turned into a Failure here, so callers have a single way to see errors.
    try {
        return value->dump();
    } catch (const Json::exception&) {
        return std::unexpected(Failure::cocoa(
            coder_error::invalidValue,
            "The data couldn’t be written because it isn’t in the correct format. (A text is "
            "not valid UTF-8.)"));
    }
}

std::expected<MenuItem, Failure> decodeJsonItem(std::string_view json) {
    if (nestsTooDeeply(json))
        return std::unexpected(corrupt("The JSON text is nested too deeply."));
    // The last argument turns exceptions off: bad input, empty text included, comes back as a
    // discarded value, which has to be tested before any use.
    auto value = Json::parse(json, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(
            Failure::cocoa(coder_error::readCorrupt,
                           "The data couldn’t be read because it isn’t in the correct format."));
    return decodeItem<JsonFormat>(value, 1);
}

} // namespace model
