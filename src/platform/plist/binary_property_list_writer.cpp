/*
 * Turns a PlistValue tree into bplist00 bytes. ValueWriter walks the tree depth first and trades
 * each value for an object number from the encoder; a container is handed over after its elements,
 * since it is made from their numbers. Scalars and texts go straight into out_, while a container
 * leaves only its references in refs_ until finish writes it. A broken limit or bad text sets
 * failed_, after which the adding calls return 0 and finish reports the failure. finish moves out_
 * away, so an encoder serves for one property list.
 */
#include <bit>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/plist/binary_property_list_encoder.h"
#include "platform/plist/property_list_formats.h"

namespace platform {

namespace {

using plist_detail::writeInvalid;

// Short texts are shared between their uses. The limit keeps the reader's expansion bound
// (maximumPlistSharedBytes) true for anything written here: at most 64 bytes per use.
constexpr std::size_t sharedTextLimit = 32;

// The smallest of the widths 1, 2, 4 and 8 that holds the value: 255 takes 1 byte, 256 takes 2,
// 65,536 takes 4. There is no width 3, because markers store the width as a power of two.
std::size_t bytesFor(std::uint64_t value) {
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFF'FFFF)
        return 4;
    return 8;
}

} // namespace

// The object numbers of the short texts written so far: open addressing, FNV-1a hashes. The
// texts are copied into one buffer, so callers may pass temporaries.
class BinaryPropertyListEncoder::TextTable {
public:
    // The number of an equal text added before, else adds the text under index and returns it.
    Ref findOrAdd(std::string_view text, Ref index) {
        // Keeps at least half the slots empty, so the probe below always meets an unused slot and
        // ends. It also makes the first slots: with none, 2 * 1 > 0 holds.
        if (2 * (count_ + 1) > slots_.size())
            grow();
        const std::uint64_t hash = hashOf(text);
        // The mask stands for a modulo, which works because the slot count starts at 1024 and only
        // doubles.
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                // 32 bits are enough for the offset: the caller passes at most 32 bytes a text and
                // stops at maximumPlistObjects, so texts_ stays within 160 million bytes.
                slot = {hash, static_cast<std::uint32_t>(texts_.size()),
                        static_cast<std::uint32_t>(text.size()), index, true};
                texts_.append(text);
                ++count_;
                return index;
            }
            if (slot.hash == hash && slot.length == text.size() &&
                std::string_view(texts_).substr(slot.offset, slot.length) == text)
                return slot.index;
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        // The object number given out for the text, not a position in slots_.
        Ref index = 0;
        bool used = false;
    };

    static std::uint64_t hashOf(std::string_view text) {
        std::uint64_t hash = 0xcbf29ce484222325;
        // Taken as unsigned char, so that bytes from 0x80 up are not sign-extended into the upper
        // bits of the hash.
        for (unsigned char c : text)
            hash = (hash ^ c) * 0x100000001b3;
        // The slot is chosen by the low bits alone, so the high bits are mixed into them.
        return hash ^ (hash >> 29);
    }

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (!slot.used)
                continue;
            // The stored texts are all different, so a free slot is enough and nothing is
            // compared. Offsets stay right because texts_ is not touched.
            std::size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].used)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::string texts_;
    std::size_t count_ = 0;
};

// Scalars and texts are written as they come; containers are written at the end, once the
// reference size is known, and the offset table finds every object wherever it lies.
BinaryPropertyListEncoder::BinaryPropertyListEncoder()
    : sharedTexts_(std::make_unique<TextTable>()) {
    out_.reserve(4096);
    out_.insert(out_.end(), {'b', 'p', 'l', 'i', 's', 't', '0', '0'});
}

// Defined here, where TextTable is complete, as the unique_ptr needs to destroy it.
BinaryPropertyListEncoder::~BinaryPropertyListEncoder() = default;

// Counts uses, not written objects: a shared text used three times counts three, as it does for
// the limit on expanded objects. Once failed_ is set, this returns false for good.
bool BinaryPropertyListEncoder::count() {
    if (++expanded_ > maximumPlistObjects)
        failed_ = true;
    return !failed_;
}

// Must come before the object's bytes are written, since it records the present end of out_ as
// their offset. offsets_ and depths_ grow together, so one number indexes both.
BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::startObject(std::uint16_t depth) {
    offsets_.push_back(out_.size());
    depths_.push_back(depth);
    return static_cast<Ref>(offsets_.size() - 1);
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::string(std::string_view text) {
    if (!count())
        return 0;
    // The number startObject would give next. findOrAdd returns it only for a new text, so any
    // other number means the text is already written.
    const auto index = static_cast<Ref>(offsets_.size());
    if (text.size() <= sharedTextLimit) {
        const Ref shared = sharedTexts_->findOrAdd(text, index);
        if (shared != index)
            return shared;
    }
    startObject();
    if (!putText(text))
        failed_ = true;
    return index;
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::boolean(bool flag) {
    if (!count())
        return 0;
    // Each truth value is written once and its number reused. The has flags are needed because 0
    // is a valid object number.
    bool& has = flag ? hasTrue_ : hasFalse_;
    Ref& shared = flag ? trueObject_ : falseObject_;
    if (!has) {
        shared = startObject();
        out_.push_back(flag ? 0x09 : 0x08);
        has = true;
    }
    return shared;
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::integer(std::int64_t number) {
    if (!count())
        return 0;
    const Ref index = startObject();
    // The format reads the 1, 2 and 4 byte widths as unsigned, so a negative number needs all 8.
    // For example, 300 becomes 0x11 0x01 0x2C.
    const std::size_t size = number < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(number));
    out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
    putBigEndian(static_cast<std::uint64_t>(number), size);
    return index;
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::real(double number) {
    if (!count())
        return 0;
    const Ref index = startObject();
    out_.push_back(0x23);
    putBigEndian(std::bit_cast<std::uint64_t>(number), 8);
    return index;
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::date(PlistValue::Date date) {
    if (!count())
        return 0;
    const Ref index = startObject();
    out_.push_back(0x33);
    putBigEndian(std::bit_cast<std::uint64_t>(date.sinceReferenceDate), 8);
    return index;
}

BinaryPropertyListEncoder::Ref
BinaryPropertyListEncoder::data(std::span<const std::uint8_t> bytes) {
    if (!count())
        return 0;
    const Ref index = startObject();
    putMarker(0x4, bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return index;
}

// The caller must have just appended the container's refCount references to refs_; they are found
// by counting back from its end. For a dictionary refCount covers keys and values. The offset
// recorded here is a placeholder until finish.
BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::container(std::uint8_t marker,
                                                                    bool isDictionary,
                                                                    std::size_t refCount,
                                                                    std::uint16_t depth) {
    // After this failure count refuses further containers, so no stored depth passes
    // maximumPlistDepth + 1 and the callers' 16-bit sums cannot wrap.
    if (depth > maximumPlistDepth)
        failed_ = true;
    const Ref index = startObject(depth);
    containers_.push_back({index, refs_.size() - refCount, refCount, marker, isDictionary});
    return index;
}

BinaryPropertyListEncoder::Ref BinaryPropertyListEncoder::array(std::span<const Ref> elements) {
    if (!count())
        return 0;
    // Stays 0 for an empty array, which so gets depth 1; an array around it gets 2.
    std::uint16_t depth = 0;
    for (Ref element : elements)
        depth = std::max(depth, element < depths_.size() ? depths_[element] : std::uint16_t{0});
    refs_.insert(refs_.end(), elements.begin(), elements.end());
    return container(0xA, false, elements.size(), static_cast<std::uint16_t>(depth + 1));
}

BinaryPropertyListEncoder::Ref
BinaryPropertyListEncoder::dictionary(std::span<const std::pair<Ref, Ref>> entries) {
    if (!count())
        return 0;
    std::uint16_t depth = 0;
    // The format wants all keys before all values, hence two loops: {a: 1, b: 2} gives the
    // references a, b, 1, 2.
    for (const auto& [key, value] : entries) {
        refs_.push_back(key);
        depth = std::max(depth, value < depths_.size() ? depths_[value] : std::uint16_t{0});
    }
    for (const auto& entry : entries)
        refs_.push_back(entry.second);
    return container(0xD, true, 2 * entries.size(), static_cast<std::uint16_t>(depth + 1));
}

std::expected<std::vector<std::uint8_t>, Failure> BinaryPropertyListEncoder::finish(Ref top) {
    // The range check also refuses an encoder to which nothing was added.
    if (failed_ || top >= offsets_.size())
        return std::unexpected(writeInvalid());
    // The largest reference is the count less one, so 256 objects still fit 1-byte references.
    refSize_ = bytesFor(offsets_.size() - 1);
    for (const Container& container : containers_) {
        // Replaces the placeholder from startObject with the place where the container really
        // begins.
        offsets_[container.index] = out_.size();
        putMarker(container.marker,
                  container.isDictionary ? container.refCount / 2 : container.refCount);
        putRefs(container);
    }
    const std::uint64_t tableOffset = out_.size();
    // Every object begins before the table, so a width that holds tableOffset holds each offset.
    const std::size_t offsetSize = bytesFor(tableOffset);
    out_.reserve(out_.size() + offsets_.size() * offsetSize + 32);
    for (std::uint64_t offset : offsets_)
        putBigEndian(offset, offsetSize);
    // The 32-byte trailer: 6 zero bytes, the two widths, then object count, top object and table
    // offset at 8 bytes each. A lone empty array gives 8 + 1 + 1 + 32 = 42 bytes.
    out_.insert(out_.end(), 6, 0);
    out_.push_back(static_cast<std::uint8_t>(offsetSize));
    out_.push_back(static_cast<std::uint8_t>(refSize_));
    putBigEndian(offsets_.size(), 8);
    putBigEndian(top, 8);
    putBigEndian(tableOffset, 8);
    return std::move(out_);
}

// Writes the low size bytes, highest first; bits above them are dropped, so size must fit the
// value.
void BinaryPropertyListEncoder::putBigEndian(std::uint64_t value, std::size_t size) {
    const std::size_t at = out_.size();
    out_.resize(at + size);
    std::uint8_t* p = out_.data() + at;
    for (std::size_t i = size; i-- > 0;)
        *p++ = static_cast<std::uint8_t>(value >> (8 * i));
}

// A count below 15 sits in the marker's low half. There 15 means that the count follows as an
// integer: 20 data bytes start 0x4F 0x10 0x14.
void BinaryPropertyListEncoder::putMarker(std::uint8_t kind, std::uint64_t count) {
    if (count < 15) {
        out_.push_back(static_cast<std::uint8_t>(kind << 4 | count));
        return;
    }
    out_.push_back(static_cast<std::uint8_t>(kind << 4 | 0x0F));
    const std::size_t size = bytesFor(count);
    out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
    putBigEndian(count, size);
}

bool BinaryPropertyListEncoder::putText(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    // The OR of all bytes stays below 0x80 only when each one is ASCII; an empty text counts as
    // ASCII too.
    std::uint8_t high = 0;
    for (char byte : text)
        high |= static_cast<std::uint8_t>(byte);
    if (high < 0x80) {
        putMarker(0x5, text.size());
        out_.insert(out_.end(), s, s + text.size());
        return true;
    }
    // U8_NEXT is used with 32-bit positions.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    const auto length = static_cast<std::int32_t>(text.size());
    units_.clear();
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // Ill-formed UTF-8 gives a negative c. Nothing of the text is in out_ yet, since the units
        // are gathered first.
        if (c < 0)
            return false;
        if (U_IS_BMP(c)) {
            units_.push_back(static_cast<char16_t>(c));
        } else {
            units_.push_back(static_cast<char16_t>(U16_LEAD(c)));
            units_.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    // The count is in UTF-16 units, neither bytes nor characters: U+1F600 is 4 bytes in UTF-8 and
    // 2 units here, D83D DE00.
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

// Needs refSize_, so it can run only from finish, after the last object has its number.
void BinaryPropertyListEncoder::putRefs(const Container& container) {
    const std::size_t at = out_.size();
    out_.resize(at + container.refCount * refSize_);
    std::uint8_t* p = out_.data() + at;
    for (std::size_t i = 0; i < container.refCount; ++i) {
        const std::uint64_t ref = refs_[container.firstRef + i];
        for (std::size_t b = refSize_; b-- > 0;)
            *p++ = static_cast<std::uint8_t>(ref >> (8 * b));
    }
}

namespace {

// Walks a value tree into the encoder; the scratch stacks hold the references of the open
// containers.
class ValueWriter {
public:
    std::expected<std::vector<std::uint8_t>, Failure> write(const PlistValue& value) {
        auto top = add(value, 1);
        // Only too deep a tree, or a type the switch does not know, ends here; the encoder's own
        // failures come out of finish.
        if (!top)
            return std::unexpected(writeInvalid());
        return encoder_.finish(*top);
    }

private:
    using Ref = BinaryPropertyListEncoder::Ref;

    std::optional<Ref> add(const PlistValue& value, int level) {
        // Checked on the way down too, so that no tree can exhaust the stack.
        if (level > maximumPlistDepth)
            return std::nullopt;
        switch (value.type()) {
        case PlistValue::Type::string:
            return encoder_.string(*value.asString());
        case PlistValue::Type::integer:
            return encoder_.integer(*value.asInteger());
        case PlistValue::Type::real:
            return encoder_.real(*value.asReal());
        case PlistValue::Type::boolean:
            return encoder_.boolean(*value.asBoolean());
        case PlistValue::Type::date:
            return encoder_.date(*value.asDate());
        case PlistValue::Type::data:
            return encoder_.data(*value.asData());
        case PlistValue::Type::array: {
            // All open arrays share one stack, and the entries from mark on belong to this one. A
            // nested array cuts the stack back to its own mark before its number is pushed, so
            // they stay contiguous.
            const std::size_t mark = elements_.size();
            for (const auto& element : *value.asArray()) {
                auto ref = add(element, level + 1);
                if (!ref)
                    return std::nullopt;
                elements_.push_back(*ref);
            }
            const Ref ref = encoder_.array(std::span(elements_).subspan(mark));
            elements_.resize(mark);
            return ref;
        }
        case PlistValue::Type::dictionary: {
            const std::size_t mark = entries_.size();
            for (const auto& [key, element] : *value.asDictionary()) {
                // Kept in a local until the value is done, because a dictionary inside the value
                // uses entries_ meanwhile.
                const Ref keyRef = encoder_.string(key);
                auto ref = add(element, level + 1);
                if (!ref)
                    return std::nullopt;
                entries_.emplace_back(keyRef, *ref);
            }
            const Ref ref = encoder_.dictionary(std::span(entries_).subspan(mark));
            entries_.resize(mark);
            return ref;
        }
        }
        return std::nullopt;
    }

    BinaryPropertyListEncoder encoder_;
    std::vector<Ref> elements_;
    std::vector<std::pair<Ref, Ref>> entries_;
};

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> writeBinaryPropertyList(const PlistValue& value) {
    // A new writer each time: the encoder is used up by finish, and a failed walk leaves its
    // stacks uncut.
    return ValueWriter().write(value);
}

} // namespace platform
