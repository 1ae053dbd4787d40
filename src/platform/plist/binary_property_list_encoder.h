#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/plist/property_list.h"

namespace platform {

// Writes a binary property list ("bplist00") from the leaves up, without a value tree: each call
// writes one object and gives its reference, which containers made later take. Short texts and
// the Booleans are written once and shared. The limits are those of writeBinaryPropertyList:
// every call is one object of the expanded tree, and nesting is counted from the leaves.
// A text that is not UTF-8, or a value over a limit, fails finish() (the calls in between give
// references that are never written).
class BinaryPropertyListEncoder {
public:
    using Ref = std::uint32_t;

    BinaryPropertyListEncoder();
    BinaryPropertyListEncoder(const BinaryPropertyListEncoder&) = delete;
    BinaryPropertyListEncoder& operator=(const BinaryPropertyListEncoder&) = delete;
    ~BinaryPropertyListEncoder();

    Ref string(std::string_view text);
    Ref boolean(bool flag);
    Ref integer(std::int64_t number);
    Ref real(double number);
    Ref date(PlistValue::Date date);
    Ref data(std::span<const std::uint8_t> bytes);
    Ref array(std::span<const Ref> elements);
    // Each entry is a key (a reference made by string()) and its value.
    Ref dictionary(std::span<const std::pair<Ref, Ref>> entries);

    // The file, with the given object at the top.
    std::expected<std::vector<std::uint8_t>, Failure> finish(Ref top);

private:
    class TextTable;
    struct Container {
        Ref index;
        std::size_t firstRef;
        std::size_t refCount;
        std::uint8_t marker;
        bool isDictionary;
    };

    bool count();
    Ref startObject(std::uint16_t depth = 1);
    Ref container(std::uint8_t marker, bool isDictionary, std::size_t refCount,
                  std::uint16_t depth);
    void putBigEndian(std::uint64_t value, std::size_t size);
    void putMarker(std::uint8_t kind, std::uint64_t count);
    bool putText(std::string_view text);
    void putRefs(const Container& container);

    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint16_t> depths_;
    std::vector<Container> containers_;
    std::vector<Ref> refs_;
    std::unique_ptr<TextTable> sharedTexts_;
    Ref trueObject_ = 0;
    Ref falseObject_ = 0;
    bool hasTrue_ = false;
    bool hasFalse_ = false;
    bool failed_ = false;
    std::size_t expanded_ = 0;
    std::size_t refSize_ = 1;
    std::vector<char16_t> units_;
    std::vector<std::uint8_t> out_;
};

} // namespace platform
