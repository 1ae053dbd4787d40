/*
 * Serialises a property-list value into binary bytes. The walk over the tree enforces the depth
 * and object limits and must finish before any byte is written, because the width of a reference
 * depends on the final object count. Entries point into the caller's tree, which must stay alive
 * and unchanged until the bytes are complete. A failure at any stage gives the same error and no
 * partial output.
 */
#include <bit>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unordered_map>

#include "platform/property_list_formats.h"

namespace platform {

namespace {

using plist_detail::writeInvalid;

// Short texts are shared between their uses. The limit keeps the reader's expansion bound
// (maximumPlistSharedBytes) true for anything written here: at most 64 bytes per use.
constexpr std::size_t sharedTextLimit = 32;

// Gives the smallest width of 1, 2, 4 or 8 bytes that holds the value: 255 takes 1, 256 takes 2
// and 65,536 takes 4. Three is not used, since integer markers store the width as a power of two.
std::size_t bytesFor(std::uint64_t value) {
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFF'FFFF)
        return 4;
    return 8;
}

// Writes in two passes: the first numbers the objects depth first (the top object is 0) and
// records each container's references; the second writes the objects in that order, then the
// offset table and the trailer.
class BinaryWriter {
public:
    std::expected<std::vector<std::uint8_t>, Failure> write(const PlistValue& value) {
        if (!add(value, 1))
            return std::unexpected(writeInvalid());
        // The largest number to store is the count less one, so 256 objects still fit one-byte
        // references and 257 need two. A successful add leaves at least one object, so the
        // subtraction cannot wrap.
        refSize_ = bytesFor(objects_.size() - 1);
        out_.reserve(64 + objects_.size() * 8);
        out_.insert(out_.end(), {'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Entry& entry : objects_) {
            offsets.push_back(out_.size());
            if (!emit(entry))
                return std::unexpected(writeInvalid());
        }
        const std::uint64_t tableOffset = out_.size();
        // Offsets only grow, so the last one is the largest and sets the width for the whole
        // table.
        const std::size_t offsetSize = bytesFor(offsets.back());
        for (std::uint64_t offset : offsets)
            putBigEndian(offset, offsetSize);
        // The trailer is 32 bytes in a fixed order: six zeros, the two widths, then the object
        // count, the top object's number and the table offset in 8 bytes each.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<std::uint8_t>(offsetSize));
        out_.push_back(static_cast<std::uint8_t>(refSize_));
        putBigEndian(objects_.size(), 8);
        putBigEndian(0, 8);
        putBigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    // One object of the file: a value, or the text of a dictionary key. A container's
    // references are refs_[firstRef, firstRef + refCount).
    struct Entry {
        const PlistValue* value;
        const std::string* key;
        std::size_t firstRef;
        std::size_t refCount;
    };

    // Numbers a value and everything in it; returns its object number. Every call is one object
    // of the expanded tree, so the limits are the reader's.
    std::optional<std::size_t> addText(const std::string& text, const PlistValue* value) {
        // Counted before the lookup, so a shared text adds to the total at each use although it is
        // stored once.
        if (++expanded_ > maximumPlistObjects)
            return std::nullopt;
        if (text.size() <= sharedTextLimit) {
            // The map gets the number the entry is about to have, so nothing may be appended
            // before the push below. Its keys are views into the caller's tree, not copies. A
            // dictionary key and an equal string value can share one object, since both are
            // emitted as the same text.
            auto [it, inserted] = sharedTexts_.try_emplace(text, objects_.size());
            if (!inserted)
                return it->second;
        }
        objects_.push_back({value, value ? nullptr : &text, 0, 0});
        return objects_.size() - 1;
    }

    std::optional<std::size_t> add(const PlistValue& value, int level) {
        if (level > maximumPlistDepth)
            return std::nullopt;
        if (auto* text = value.asString())
            return addText(*text, &value);
        if (++expanded_ > maximumPlistObjects)
            return std::nullopt;
        if (auto* flag = value.asBoolean()) {
            auto& shared = *flag ? trueObject_ : falseObject_;
            if (!shared) {
                shared = objects_.size();
                objects_.push_back({&value, nullptr, 0, 0});
            }
            return *shared;
        }
        // The container takes its number before its children, which makes the top object 0. It is
        // kept as an index because the recursion grows the vector and could invalidate a
        // reference.
        const std::size_t index = objects_.size();
        objects_.push_back({&value, nullptr, 0, 0});
        if (auto* array = value.asArray()) {
            const std::size_t first = refs_.size();
            // Claims a contiguous run before descending, since nested containers append their own
            // runs after it. For three elements starting at 5, slots 5 to 7 are filled as the
            // children return.
            refs_.resize(first + array->size());
            for (std::size_t i = 0; i < array->size(); ++i) {
                auto child = add((*array)[i], level + 1);
                if (!child)
                    return std::nullopt;
                refs_[first + i] = *child;
            }
            objects_[index].firstRef = first;
            objects_[index].refCount = array->size();
        } else if (auto* dictionary = value.asDictionary()) {
            const std::size_t count = dictionary->size();
            const std::size_t first = refs_.size();
            // All keys come first, then all values in the same order: two pairs give key, key,
            // value, value. Hence refCount is twice the number of pairs and is halved for the
            // marker.
            refs_.resize(first + 2 * count);
            std::size_t i = 0;
            for (const auto& [key, element] : *dictionary) {
                auto keyObject = addText(key, nullptr);
                if (!keyObject)
                    return std::nullopt;
                refs_[first + i] = *keyObject;
                auto valueObject = add(element, level + 1);
                if (!valueObject)
                    return std::nullopt;
                refs_[first + count + i] = *valueObject;
                ++i;
            }
            objects_[index].firstRef = first;
            objects_[index].refCount = 2 * count;
        }
        return index;
    }

    void putBigEndian(std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    void putMarker(std::uint8_t kind, std::uint64_t count) {
        // Counts up to 14 sit in the marker's low four bits; 15 there says that an integer with
        // the count follows. An array of 300 gives 0xAF, 0x11, 0x01, 0x2C.
        if (count < 15) {
            out_.push_back(static_cast<std::uint8_t>(kind << 4 | count));
            return;
        }
        out_.push_back(static_cast<std::uint8_t>(kind << 4 | 0x0F));
        const std::size_t size = bytesFor(count);
        out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
        putBigEndian(count, size);
    }

    bool putText(const std::string& text) {
        const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
        // OR-ing the bytes shows whether any has its top bit set. If none has, the text is ASCII
        // and is copied as it is.
        std::uint8_t high = 0;
        for (std::uint8_t byte : text)
            high |= byte;
        if (high < 0x80) {
            putMarker(0x5, text.size());
            out_.insert(out_.end(), s, s + text.size());
            return true;
        }
        if (text.size() > static_cast<std::size_t>(INT32_MAX))
            return false;
        const auto length = static_cast<std::int32_t>(text.size());
        units_.clear();
        for (std::int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            // A negative code point marks malformed UTF-8, which fails the whole write.
            if (c < 0)
                return false;
            if (U_IS_BMP(c)) {
                units_.push_back(static_cast<char16_t>(c));
            } else {
                units_.push_back(static_cast<char16_t>(U16_LEAD(c)));
                units_.push_back(static_cast<char16_t>(U16_TRAIL(c)));
            }
        }
        // The count is in UTF-16 units, not bytes or characters: U+1F34E alone becomes D83C DF4E
        // and counts as 2, giving marker 0x62.
        putMarker(0x6, units_.size());
        for (char16_t unit : units_)
            putBigEndian(unit, 2);
        return true;
    }

    void putInteger(std::int64_t value) {
        // Negative numbers take all 8 bytes because the shorter forms are read as unsigned: 200 is
        // 0x10 0xC8, while -1 is 0x13 and eight 0xFF bytes.
        const std::size_t size = value < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(value));
        out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
        putBigEndian(static_cast<std::uint64_t>(value), size);
    }

    bool emit(const Entry& entry) {
        if (entry.key)
            return putText(*entry.key);
        const PlistValue& value = *entry.value;
        switch (value.type()) {
        case PlistValue::Type::string:
            return putText(*value.asString());
        case PlistValue::Type::integer:
            putInteger(*value.asInteger());
            return true;
        case PlistValue::Type::real:
            out_.push_back(0x23);
            putBigEndian(std::bit_cast<std::uint64_t>(*value.asReal()), 8);
            return true;
        case PlistValue::Type::boolean:
            out_.push_back(*value.asBoolean() ? 0x09 : 0x08);
            return true;
        case PlistValue::Type::date:
            out_.push_back(0x33);
            putBigEndian(std::bit_cast<std::uint64_t>(value.asDate()->sinceReferenceDate), 8);
            return true;
        case PlistValue::Type::data: {
            const auto& data = *value.asData();
            putMarker(0x4, data.size());
            out_.insert(out_.end(), data.begin(), data.end());
            return true;
        }
        case PlistValue::Type::array:
            putMarker(0xA, entry.refCount);
            putRefs(entry);
            return true;
        case PlistValue::Type::dictionary:
            putMarker(0xD, entry.refCount / 2);
            putRefs(entry);
            return true;
        }
        return false;
    }

    void putRefs(const Entry& entry) {
        for (std::size_t i = 0; i < entry.refCount; ++i)
            putBigEndian(refs_[entry.firstRef + i], refSize_);
    }

    std::vector<Entry> objects_;
    std::vector<std::size_t> refs_;
    std::unordered_map<std::string_view, std::size_t> sharedTexts_;
    std::optional<std::size_t> trueObject_;
    std::optional<std::size_t> falseObject_;
    std::size_t expanded_ = 0;
    std::size_t refSize_ = 1;
    std::vector<char16_t> units_;
    std::vector<std::uint8_t> out_;
};

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> writeBinaryPropertyList(const PlistValue& value) {
    // Each call needs a fresh writer, since the numbering, counts and output build up in its
    // members.
    return BinaryWriter().write(value);
}

} // namespace platform
