/*
 * Turns a PlistValue tree into binary property-list bytes in one walk and a closing pass. The walk
 * numbers the objects, writes texts and scalars at once, and collects for each container the
 * numbers of its children. The final object count fixes the width of a reference, so containers
 * are written after the walk, followed by the offset table and the trailer. Exceeding a depth or
 * object limit, or meeting malformed UTF-8, makes the whole write fail. A writer holds the state
 * of one run, so each call makes a new one.
 */
#include <bit>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/plist/property_list_formats.h"

namespace platform {

namespace {

using plist_detail::writeInvalid;

// Short texts are shared between their uses. The limit keeps the reader's expansion bound
// (maximumPlistSharedBytes) true for anything written here: at most 64 bytes per use.
constexpr std::size_t sharedTextLimit = 32;

// The smallest of 1, 2, 4 or 8 bytes that holds the value unsigned: 255 takes 1, 256 takes 2,
// 65536 takes 4. The sizes must stay powers of two, because markers store only their base-2
// logarithm.
std::size_t bytesFor(std::uint64_t value) {
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFF'FFFF)
        return 4;
    return 8;
}

// The object numbers of the short texts written so far: open addressing, FNV-1a hashes.
class TextTable {
public:
    // The number of an equal text added before, else adds the text under index and returns it.
    std::size_t findOrAdd(std::string_view text, std::size_t index) {
        // At least half the slots stay empty, so the probe below ends. The first call also makes
        // the first 1024 slots here, before their count serves as a mask; the 513th text doubles
        // them.
        if (2 * (count_ + 1) > slots_.size())
            grow();
        const std::uint64_t hash = hashOf(text);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            // A null data pointer marks a free slot. The texts come from std::string, whose data()
            // is not null even when it is empty, so an empty text occupies a slot like the others.
            if (slot.text.data() == nullptr) {
                slot = {hash, text, index};
                ++count_;
                return index;
            }
            // Different texts can share a hash, so the text itself decides; comparing hashes first
            // avoids most text comparisons.
            if (slot.hash == hash && slot.text == text)
                return slot.index;
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        // A view into the value being written, which must therefore stay unchanged while the table
        // is in use.
        std::string_view text{};
        std::size_t index = 0;
    };

    static std::uint64_t hashOf(std::string_view text) {
        std::uint64_t hash = 0xcbf29ce484222325;
        for (unsigned char c : text)
            hash = (hash ^ c) * 0x100000001b3;
        // Slots are picked by the low bits alone, so the high bits are folded into them.
        return hash ^ (hash >> 29);
    }

    void grow() {
        // Starting at 1024 and doubling keeps the size a power of two, as the index masks require.
        // After the swap, old holds the previous slots.
        std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.text.data() == nullptr)
                continue;
            // The stored texts are distinct, so the first free slot will do and no texts are
            // compared.
            std::size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].text.data() != nullptr)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Numbers the objects depth first (the top object is 0) and writes each text and scalar as it
// is numbered, so the value tree is walked once. Containers are written after all of that, once
// the reference size is known; the offset table finds every object wherever it lies.
class BinaryWriter {
public:
    std::expected<std::vector<std::uint8_t>, Failure> write(const PlistValue& value) {
        out_.reserve(4096);
        out_.insert(out_.end(), {'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        if (!add(value, 1))
            return std::unexpected(writeInvalid());
        // Numbers start at 0, so the highest one sets the width: 256 objects need 1 byte, 257 need
        // 2.
        refSize_ = bytesFor(offsets_.size() - 1);
        for (const Container& container : containers_) {
            // Replaces the placeholder that startObject() recorded during the walk.
            offsets_[container.index] = out_.size();
            // A dictionary's count is of pairs, not references: three entries have six references
            // and give the marker byte 0xD3.
            putMarker(container.marker,
                      container.isDictionary ? container.refCount / 2 : container.refCount);
            putRefs(container);
        }
        const std::uint64_t tableOffset = out_.size();
        // Every offset in the table lies below tableOffset, so the width of tableOffset is enough
        // for all of them.
        const std::size_t offsetSize = bytesFor(tableOffset);
        for (std::uint64_t offset : offsets_)
            putBigEndian(offset, offsetSize);
        // The trailer takes 32 bytes: six zeros, the two widths, then in 8 bytes each the object
        // count, the number of the top object and the table's position.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<std::uint8_t>(offsetSize));
        out_.push_back(static_cast<std::uint8_t>(refSize_));
        putBigEndian(offsets_.size(), 8);
        putBigEndian(0, 8);
        putBigEndian(tableOffset, 8);
        // A member is not moved implicitly on return, so without std::move the whole output would
        // be copied.
        return std::move(out_);
    }

private:
    // An array or dictionary still to be written; its references are
    // refs_[firstRef, firstRef + refCount), a dictionary's keys before its values.
    struct Container {
        std::size_t index;
        std::size_t firstRef;
        std::size_t refCount;
        std::uint8_t marker;
        bool isDictionary;
    };

    // Gives the next number to an object starting at the current end of out_. A container calls
    // this before its children are added, which is what makes the top object 0.
    std::size_t startObject() {
        offsets_.push_back(out_.size());
        return offsets_.size() - 1;
    }

    // Numbers and writes a value and everything in it; returns its object number. Every call is
    // one object of the expanded tree, so the limits are the reader's.
    std::optional<std::size_t> addText(const std::string& text) {
        // Counted before sharing is tried, because the limit is on the expanded tree: a text used
        // ten times counts ten.
        if (++expanded_ > maximumPlistObjects)
            return std::nullopt;
        // The number startObject() gives below if the text is new. Numbers handed out earlier are
        // smaller, so a different result from findOrAdd() means an equal text already exists.
        const std::size_t index = offsets_.size();
        if (text.size() <= sharedTextLimit) {
            const std::size_t shared = sharedTexts_.findOrAdd(text, index);
            if (shared != index)
                return shared;
        }
        startObject();
        if (!putText(text))
            return std::nullopt;
        return index;
    }

    std::optional<std::size_t> add(const PlistValue& value, int level) {
        if (level > maximumPlistDepth)
            return std::nullopt;
        // Texts are counted in addText(), so they must leave before the count below or they would
        // count twice.
        if (auto* text = value.asString())
            return addText(*text);
        if (++expanded_ > maximumPlistObjects)
            return std::nullopt;
        switch (value.type()) {
        case PlistValue::Type::boolean: {
            const bool flag = *value.asBoolean();
            // Each of the two Boolean objects is written on its first use, and later uses refer to
            // it by number.
            auto& shared = flag ? trueObject_ : falseObject_;
            if (!shared) {
                shared = startObject();
                out_.push_back(flag ? 0x09 : 0x08);
            }
            return *shared;
        }
        case PlistValue::Type::integer: {
            const std::size_t index = startObject();
            putInteger(*value.asInteger());
            return index;
        }
        case PlistValue::Type::real: {
            const std::size_t index = startObject();
            out_.push_back(0x23);
            putBigEndian(std::bit_cast<std::uint64_t>(*value.asReal()), 8);
            return index;
        }
        case PlistValue::Type::date: {
            const std::size_t index = startObject();
            out_.push_back(0x33);
            putBigEndian(std::bit_cast<std::uint64_t>(value.asDate()->sinceReferenceDate), 8);
            return index;
        }
        case PlistValue::Type::data: {
            const std::size_t index = startObject();
            const auto& data = *value.asData();
            putMarker(0x4, data.size());
            out_.insert(out_.end(), data.begin(), data.end());
            return index;
        }
        case PlistValue::Type::array: {
            const std::size_t index = startObject();
            const auto& array = *value.asArray();
            const std::size_t first = refs_.size();
            // Claims the whole block before visiting the children, because nested containers
            // append their own blocks to refs_ and would otherwise split this one.
            refs_.resize(first + array.size());
            for (std::size_t i = 0; i < array.size(); ++i) {
                auto child = add(array[i], level + 1);
                if (!child)
                    return std::nullopt;
                // The nested call may have reallocated refs_, so the slot is looked up by index
                // afterwards. The number fits 32 bits because the object limit is a million.
                refs_[first + i] = static_cast<std::uint32_t>(*child);
            }
            containers_.push_back({index, first, array.size(), 0xA, false});
            return index;
        }
        case PlistValue::Type::dictionary: {
            const std::size_t index = startObject();
            const auto& dictionary = *value.asDictionary();
            const std::size_t count = dictionary.size();
            const std::size_t first = refs_.size();
            refs_.resize(first + 2 * count);
            std::size_t i = 0;
            // The map iterates in key order, which makes the output the same for equal
            // dictionaries. With two entries and first = 10, the keys go to slots 10 and 11 and
            // the values to 12 and 13.
            for (const auto& [key, element] : dictionary) {
                auto keyObject = addText(key);
                if (!keyObject)
                    return std::nullopt;
                refs_[first + i] = static_cast<std::uint32_t>(*keyObject);
                auto valueObject = add(element, level + 1);
                if (!valueObject)
                    return std::nullopt;
                refs_[first + count + i] = static_cast<std::uint32_t>(*valueObject);
                ++i;
            }
            containers_.push_back({index, first, 2 * count, 0xD, true});
            return index;
        }
        // Texts have already returned above; the case only completes the switch.
        case PlistValue::Type::string:
            break;
        }
        return std::nullopt;
    }

    void putBigEndian(std::uint64_t value, std::size_t size) {
        const std::size_t at = out_.size();
        out_.resize(at + size);
        std::uint8_t* p = out_.data() + at;
        for (std::size_t i = size; i-- > 0;)
            *p++ = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // Counts below 15 fit the marker's low four bits. Larger ones put 0xF there and follow as an
    // integer object: 300 bytes of data give 4F 11 01 2C, where 11 announces 2 bytes.
    void putMarker(std::uint8_t kind, std::uint64_t count) {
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
        // The OR of all bytes stays below 0x80 exactly when the text is pure ASCII, which is
        // stored one byte per character.
        std::uint8_t high = 0;
        for (std::uint8_t byte : text)
            high |= byte;
        if (high < 0x80) {
            putMarker(0x5, text.size());
            out_.insert(out_.end(), s, s + text.size());
            return true;
        }
        // U8_NEXT works with 32-bit signed indexes, so a longer text cannot be decoded here.
        if (text.size() > static_cast<std::size_t>(INT32_MAX))
            return false;
        const auto length = static_cast<std::int32_t>(text.size());
        units_.clear();
        for (std::int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            if (c < 0)
                return false;
            if (U_IS_BMP(c)) {
                units_.push_back(static_cast<char16_t>(c));
            } else {
                units_.push_back(static_cast<char16_t>(U16_LEAD(c)));
                units_.push_back(static_cast<char16_t>(U16_TRAIL(c)));
            }
        }
        // The count is of UTF-16 units, not bytes or characters: a character outside the basic
        // plane counts two.
        putMarker(0x6, units_.size());
        const std::size_t at = out_.size();
        out_.resize(at + 2 * units_.size());
        std::uint8_t* p = out_.data() + at;
        for (char16_t unit : units_) {
            *p++ = static_cast<std::uint8_t>(unit >> 8);
            *p++ = static_cast<std::uint8_t>(unit);
        }
        return true;
    }

    void putInteger(std::int64_t value) {
        // The format reads the shorter sizes as unsigned, so a negative value takes all 8 bytes:
        // 200 becomes 10 C8, while -1 becomes 13 and eight FF bytes.
        const std::size_t size = value < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(value));
        out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
        putBigEndian(static_cast<std::uint64_t>(value), size);
    }

    // Needs the final refSize_, so it may run only after the walk has numbered every object.
    void putRefs(const Container& container) {
        const std::size_t at = out_.size();
        out_.resize(at + container.refCount * refSize_);
        std::uint8_t* p = out_.data() + at;
        for (std::size_t i = 0; i < container.refCount; ++i) {
            const std::uint64_t ref = refs_[container.firstRef + i];
            for (std::size_t b = refSize_; b-- > 0;)
                *p++ = static_cast<std::uint8_t>(ref >> (8 * b));
        }
    }

    // Entry i is the position of object i in out_, so the size is also the number of objects so
    // far.
    std::vector<std::uint64_t> offsets_;
    std::vector<Container> containers_;
    std::vector<std::uint32_t> refs_;
    TextTable sharedTexts_;
    std::optional<std::size_t> trueObject_;
    std::optional<std::size_t> falseObject_;
    // Objects of the expanded tree, shared uses included; it can exceed offsets_.size().
    std::size_t expanded_ = 0;
    std::size_t refSize_ = 1;
    // Scratch space of putText(), kept as a member so that its memory is reused.
    std::vector<char16_t> units_;
    std::vector<std::uint8_t> out_;
};

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> writeBinaryPropertyList(const PlistValue& value) {
    return BinaryWriter().write(value);
}

} // namespace platform
