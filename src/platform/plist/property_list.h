#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/failure.h"
#include "platform/plist/flat_dictionary.h"

namespace platform {

// One property-list value: text, signed 64-bit integer, real, Boolean, date, data, array or
// dictionary. Booleans and integers are distinct types and never convert into each other.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = FlatDictionary<PlistValue>;
    using Data = std::vector<std::uint8_t>;
    // Seconds since 2001-01-01 00:00:00 UTC, the property-list epoch.
    struct Date {
        double sinceReferenceDate = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };
    enum class Type { string, integer, real, boolean, date, data, array, dictionary };

    // An empty text.
    PlistValue() = default;

    static PlistValue string(std::string value) { return make<std::string>(std::move(value)); }
    static PlistValue integer(std::int64_t value) { return make<std::int64_t>(value); }
    static PlistValue real(double value) { return make<double>(value); }
    static PlistValue boolean(bool value) { return make<bool>(value); }
    static PlistValue date(Date value) { return make<Date>(value); }
    static PlistValue data(Data value) { return make<Data>(std::move(value)); }
    static PlistValue array(Array value = {}) { return make<Array>(std::move(value)); }
    static PlistValue dictionary(Dictionary value = {}) {
        return make<Dictionary>(std::move(value));
    }

    Type type() const { return static_cast<Type>(storage_.index()); }

    // Each gives the value when it has that type, else null.
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage_); }
    const double* asReal() const { return std::get_if<double>(&storage_); }
    const bool* asBoolean() const { return std::get_if<bool>(&storage_); }
    const Date* asDate() const { return std::get_if<Date>(&storage_); }
    const Data* asData() const { return std::get_if<Data>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }
    std::string* asString() { return std::get_if<std::string>(&storage_); }
    Data* asData() { return std::get_if<Data>(&storage_); }
    Array* asArray() { return std::get_if<Array>(&storage_); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&storage_); }

    // The value under a key of a dictionary; null when this is no dictionary or has no such key.
    const PlistValue* find(std::string_view key) const;

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    using Storage =
        std::variant<std::string, std::int64_t, double, bool, Date, Data, Array, Dictionary>;
    template <class T, class Value>
    PlistValue(std::in_place_type_t<T> type, Value&& value)
        : storage_(type, std::forward<Value>(value)) {}
    template <class T, class Value>
    static PlistValue make(Value&& value) {
        return PlistValue(std::in_place_type<T>, std::forward<Value>(value));
    }
    Storage storage_;
};

// Limits that keep a hostile file from exhausting the stack or memory: nesting depth (a lone
// value has depth 1, a container one more than its deepest element), and the number of objects
// once shared references are expanded (every value and every dictionary key counts one). The
// objects hold a stored menu of 100,000 items with every field set (about 41 objects an item);
// at the limit a value tree takes some 350 MB.
inline constexpr int maximumPlistDepth = 512;
inline constexpr std::size_t maximumPlistObjects = 5'000'000;
// A binary file's shared references may make its text and data take at most this many bytes more
// than the file itself.
inline constexpr std::size_t maximumPlistSharedBytes = 64u << 20;

// Reads a property list in the binary or the XML format, told apart by the header. A malformed
// or over-limit input fails with the Cocoa error propertyListReadCorrupt.
std::expected<PlistValue, Failure> readPropertyList(std::span<const std::uint8_t> bytes);
std::expected<PlistValue, Failure> readPropertyList(std::string_view bytes);
// A dictionary read entry by entry, for a store of independent values such as a settings file:
// an entry whose value is malformed, over the limits or holds what a PlistValue cannot (an
// integer of 2^63 or more) is left out and named, and the other entries are read. Each value has
// the limits of a whole property list and so have all of them together; when they do not fit
// together, the largest are left out. Fails like readPropertyList when the file itself or the top
// dictionary and its keys are malformed, and when the top level is no dictionary.
struct PlistEntries {
    PlistValue::Dictionary entries;
    std::vector<std::string> refusedKeys;
};
std::expected<PlistEntries, Failure> readPropertyListEntries(std::span<const std::uint8_t> bytes);
std::expected<PlistEntries, Failure> readPropertyListEntries(std::string_view bytes);
// Writes the binary format ("bplist00"); the same value always gives the same bytes. Fails with
// propertyListWriteInvalid on text that is not UTF-8 and on values over the reading limits.
std::expected<std::vector<std::uint8_t>, Failure> writeBinaryPropertyList(const PlistValue& value);
// Writes the XML format, UTF-8. Dates are written in whole seconds, as the format has them. Fails
// like the binary writer, on dates outside the years 1 to 9999, and on text holding what XML 1.0
// cannot hold: U+0000 to U+001F but tab, line feed and carriage return, U+FFFE and U+FFFF.
std::expected<std::string, Failure> writeXmlPropertyList(const PlistValue& value);

} // namespace platform
