#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/plist/property_list_formats.h"

namespace platform::plist_detail {

namespace {

constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;

// The bytes 01 02 give 1 << 8 | 2 = 258. There is no bounds check, so callers must have checked
// the range; size is at most 8, the width of the result.
std::uint64_t readBigEndian(const std::uint8_t* at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | at[i];
    return value;
}

// Reads a "bplist00" file in two passes. The first walks the object graph from the top object
// once per object (memoised): it checks every object's bounds and contents, refuses cycles, and
// computes each object's depth, expanded object count and expanded text and data size, so that
// sharing cannot hide an over-limit tree. The second builds the value tree and cannot fail.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::expected<PlistValue, Failure> read() {
        if (!readTrailer() || objectCount_ > maximumPlistObjects)
            return std::unexpected(readCorrupt());
        shapes_.resize(objectCount_);
        Totals top;
        if (!analyse(topObject_, 1, top) || !withinLimits(top))
            return std::unexpected(readCorrupt());
        return build(topObject_);
    }

    // The top dictionary entry by entry: each value is analysed on its own, and the values that
    // fail or would take the whole over the limits are left out, the largest first.
    std::expected<PlistEntries, Failure> readEntries() {
        if (!readTrailer())
            return std::unexpected(readCorrupt());
        // Past the limit the table cannot all be used; the analysis then keeps no record per
        // object and is bounded by the number of objects it visits instead.
        const bool recorded = objectCount_ <= maximumPlistObjects;
        if (recorded)
            shapes_.resize(objectCount_);
        const std::uint64_t totalVisits = 3 * std::uint64_t{maximumPlistObjects};
        auto top = object(topObject_);
        if (!top || top->kind != Kind::dictionary)
            return std::unexpected(readCorrupt());
        struct Candidate {
            std::uint64_t key;
            std::size_t value;
            Totals totals;
        };
        PlistEntries result;
        std::vector<Candidate> candidates;
        // The top dictionary and its keys count too.
        Totals whole{1, 1, 0};
        for (std::uint64_t i = 0; i < top->count; ++i) {
            const std::size_t key = refAt(top->payload + i * refSize_);
            const std::size_t value = refAt(top->payload + (top->count + i) * refSize_);
            if (!recorded)
                visitBudget_ = std::min(totalVisits, visits_ + maximumPlistObjects + 2);
            Totals keyTotals;
            if (!analyse(key, 2, keyTotals) || !isStringKind(objectAt(key).kind))
                return std::unexpected(readCorrupt());
            whole.objects += 1;
            whole.contentBytes += keyTotals.contentBytes;
            Totals totals;
            if (analyse(value, 2, totals) && withinLimits(totals, 1))
                candidates.push_back({i, value, totals});
            else
                result.refusedKeys.push_back(readString(objectAt(key)));
        }
        std::vector<const Candidate*> bySize;
        for (const auto& candidate : candidates)
            bySize.push_back(&candidate);
        std::stable_sort(bySize.begin(), bySize.end(), [](const Candidate* a, const Candidate* b) {
            return a->totals.objects + a->totals.contentBytes <
                   b->totals.objects + b->totals.contentBytes;
        });
        std::vector<bool> accepted(candidates.size());
        for (const Candidate* candidate : bySize) {
            Totals sum = whole;
            sum.objects += candidate->totals.objects;
            sum.contentBytes += candidate->totals.contentBytes;
            if (withinLimits(sum)) {
                whole = sum;
                accepted[static_cast<std::size_t>(candidate - candidates.data())] = true;
            }
        }
        std::vector<PlistValue::Dictionary::value_type> entries;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::size_t key = refAt(top->payload + candidates[i].key * refSize_);
            std::string name = readString(objectAt(key));
            if (accepted[i])
                entries.emplace_back(std::move(name), build(candidates[i].value));
            else
                result.refusedKeys.push_back(std::move(name));
        }
        result.entries = PlistValue::Dictionary::fromEntries(std::move(entries));
        return result;
    }

private:
    enum class Kind : std::uint8_t {
        boolean,
        integer,
        real,
        date,
        data,
        asciiString,
        utf16String,
        array,
        dictionary
    };

    // Where an object's payload lies: for integers, reals and dates its byte size; for text and
    // data its length in units; for arrays and dictionaries the number of elements.
    struct Object {
        Kind kind;
        std::size_t payload;
        std::uint64_t count;
        // Kept for booleans, whose value is in the marker itself; sized objects store 0.
        std::uint8_t marker;
    };

    // What an object expands to: its depth, its objects and its text and data bytes.
    struct Totals {
        std::uint64_t depth = 0;
        std::uint64_t objects = 0;
        std::uint64_t contentBytes = 0;
    };

    struct Shape {
        // visiting marks the objects on the path being walked, so meeting one again is a cycle;
        // done lets a shared object be reused without a second walk.
        enum class State : std::uint8_t { unvisited, visiting, done };
        State state = State::unvisited;
        // A leaf or an empty container has depth 1; any other container has one more than its
        // deepest child.
        std::uint16_t depth = 0;
        std::uint32_t objects = 0;
        std::uint64_t contentBytes = 0;
        Object object{};
    };

    // A value at the given level below the top stays within the limits.
    bool withinLimits(const Totals& totals, std::uint64_t level = 0) const {
        return totals.depth + level <= maximumPlistDepth && totals.objects <= maximumPlistObjects &&
               totals.contentBytes <= bytes_.size() + maximumPlistSharedBytes;
    }

    // An object that the analysis has accepted.
    Object objectAt(std::size_t index) const {
        return shapes_.empty() ? *object(index) : shapes_[index].object;
    }

    bool readTrailer() {
        if (bytes_.size() < headerSize + 1 + trailerSize)
            return false;
        const std::uint8_t* trailer = bytes_.data() + bytes_.size() - trailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const std::uint64_t count = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return false;
        const std::size_t tableEnd = bytes_.size() - trailerSize;
        if (tableOffset < headerSize + 1 || tableOffset > tableEnd)
            return false;
        if (count == 0 || count > (tableEnd - tableOffset) / offsetSize_ || top >= count)
            return false;
        objectCount_ = static_cast<std::size_t>(count);
        topObject_ = static_cast<std::size_t>(top);
        tableOffset_ = static_cast<std::size_t>(tableOffset);
        return true;
    }

    // The object's offset, checked to lie in the object area.
    std::optional<std::size_t> offsetOf(std::size_t index) const {
        // index must be below objectCount_; readTrailer() made sure that the table holds that many
        // entries.
        const std::uint64_t offset =
            readBigEndian(bytes_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
        // The header and the table itself are out of bounds, so at least the marker byte can be
        // read.
        if (offset < headerSize || offset >= tableOffset_)
            return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

    // Decodes an object's marker and length and checks that its payload fits the object area.
    std::optional<Object> object(std::size_t index) const {
        auto offset = offsetOf(index);
        if (!offset)
            return std::nullopt;
        const std::size_t end = tableOffset_;
        std::size_t at = *offset;
        const std::uint8_t marker = bytes_[at++];
        const std::uint8_t low = marker & 0x0F;
        // at is already past the marker and no greater than end, so end - at cannot wrap. The size
        // goes into count: marker 0x13 gives 1 << 3 = 8 bytes.
        auto fixed = [&](Kind kind, std::size_t size) -> std::optional<Object> {
            if (size > end - at)
                return std::nullopt;
            return Object{kind, at, size, marker};
        };
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return Object{Kind::boolean, at, 0, marker};
            return std::nullopt; // null, fill and the rest
        case 0x1:
            if (low > 4)
                return std::nullopt;
            return fixed(Kind::integer, std::size_t{1} << low);
        case 0x2:
            if (low != 2 && low != 3)
                return std::nullopt;
            return fixed(Kind::real, std::size_t{1} << low);
        case 0x3:
            if (low != 3)
                return std::nullopt;
            return fixed(Kind::date, 8);
        case 0x4:
            return sized(Kind::data, low, at, 1);
        case 0x5:
            return sized(Kind::asciiString, low, at, 1);
        case 0x6:
            return sized(Kind::utf16String, low, at, 2);
        case 0xA:
            return sized(Kind::array, low, at, refSize_);
        case 0xD:
            return sized(Kind::dictionary, low, at, 2 * std::size_t{refSize_});
        default:
            return std::nullopt; // UIDs, sets and unassigned markers
        }
    }

    // An object whose length is in the marker's low nibble, or in an integer object after it.
    std::optional<Object> sized(Kind kind, std::uint8_t low, std::size_t at,
                                std::size_t unit) const {
        const std::size_t end = tableOffset_;
        std::uint64_t count = low;
        // A nibble of 0 to 14 is the length itself; 15 means that an integer object with the
        // length follows. In 5F 10 14 the length marker 10 announces one byte, hexadecimal 14, so
        // the count is 20 and the payload starts three bytes after the 5F.
        if (low == 0x0F) {
            if (at >= end)
                return std::nullopt;
            const std::uint8_t lengthMarker = bytes_[at++];
            if (lengthMarker >> 4 != 0x1 || (lengthMarker & 0x0F) > 3)
                return std::nullopt;
            const std::size_t size = std::size_t{1} << (lengthMarker & 0x0F);
            if (size > end - at)
                return std::nullopt;
            count = readBigEndian(bytes_.data() + at, size);
            at += size;
        }
        // The division keeps a huge count from overflowing; for UTF-16, 9 bytes left allow at most
        // 4 units.
        if (count > (end - at) / unit)
            return std::nullopt;
        return Object{kind, at, count, static_cast<std::uint8_t>(0)};
    }

    std::size_t refAt(std::size_t at) const {
        return static_cast<std::size_t>(readBigEndian(bytes_.data() + at, refSize_));
    }

    static bool isStringKind(Kind kind) {
        return kind == Kind::asciiString || kind == Kind::utf16String;
    }

    // Checks an object and everything in it and gives what it expands to. With a record per
    // object, each is analysed once and a cycle is found by its mark; without, a cycle ends at
    // the depth limit and the visits are counted against their budget.
    bool analyse(std::size_t index, int level, Totals& totals) {
        if (index >= objectCount_)
            return false;
        Shape* shape = shapes_.empty() ? nullptr : &shapes_[index];
        if (shape && shape->state == Shape::State::done) {
            totals = {shape->depth, shape->objects, shape->contentBytes};
            return true;
        }
        if (shape && shape->state == Shape::State::visiting)
            return false; // a cycle
        // Anything first reached this deep makes the whole tree too deep.
        if (level > maximumPlistDepth)
            return false;
        if (!shape && visits_++ >= visitBudget_)
            return false;
        auto found = object(index);
        if (!found)
            return false;
        const Object o = *found;
        if (shape) {
            shape->object = o;
            shape->state = Shape::State::visiting;
        }
        std::uint64_t depth = 1;
        std::uint64_t objects = 1;
        std::uint64_t contentBytes = 0;
        switch (o.kind) {
        case Kind::integer:
            if (o.count == 16 && !sixteenByteIntegerFits(o.payload))
                return false;
            break;
        case Kind::asciiString:
            for (std::size_t i = 0; i < o.count; ++i)
                if (bytes_[o.payload + i] >= 0x80)
                    return false;
            contentBytes = o.count;
            break;
        case Kind::utf16String:
            contentBytes = 2 * o.count;
            break;
        case Kind::data:
            contentBytes = o.count;
            break;
        case Kind::array:
        case Kind::dictionary: {
            const bool isDictionary = o.kind == Kind::dictionary;
            const std::uint64_t refs = isDictionary ? 2 * o.count : o.count;
            for (std::uint64_t i = 0; i < refs; ++i) {
                const std::size_t child = refAt(o.payload + i * refSize_);
                Totals childTotals;
                if (!analyse(child, level + 1, childTotals))
                    return false;
                if (isDictionary && i < o.count && !isStringKind(objectAt(child).kind))
                    return false;
                depth = std::max(depth, childTotals.depth + 1);
                objects += childTotals.objects;
                contentBytes += childTotals.contentBytes;
                // Saturate well before overflow; the caller refuses anything this large.
                if (objects > maximumPlistObjects)
                    objects = maximumPlistObjects + 1;
                if (contentBytes > bytes_.size() + maximumPlistSharedBytes)
                    contentBytes = bytes_.size() + maximumPlistSharedBytes + 1;
                if (depth > maximumPlistDepth)
                    return false;
            }
            break;
        }
        case Kind::boolean:
        case Kind::real:
        case Kind::date:
            break;
        }
        totals = {depth, objects, contentBytes};
        if (shape) {
            shape->depth = static_cast<std::uint16_t>(depth);
            shape->objects = static_cast<std::uint32_t>(objects);
            shape->contentBytes = contentBytes;
            shape->state = Shape::State::done;
        }
        return true;
    }

    // Accepts a value whose upper half is only the sign extension of the lower. An upper half of
    // zero with a lower half of 0x8000000000000000 is 2^63, one too large for a signed 64-bit
    // integer, and is refused; all bits set is -1 and passes.
    bool sixteenByteIntegerFits(std::size_t at) const {
        const std::uint64_t high = readBigEndian(bytes_.data() + at, 8);
        const std::uint64_t low = readBigEndian(bytes_.data() + at + 8, 8);
        const bool lowNegative = (low >> 63) != 0;
        return (high == 0 && !lowNegative) || (high == ~std::uint64_t{0} && lowNegative);
    }

    double readReal(std::size_t at, std::size_t size) const {
        if (size == 4)
            return std::bit_cast<float>(
                static_cast<std::uint32_t>(readBigEndian(bytes_.data() + at, 4)));
        return std::bit_cast<double>(readBigEndian(bytes_.data() + at, 8));
    }

    std::string readString(const Object& o) const {
        const auto* at = bytes_.data() + o.payload;
        if (o.kind == Kind::asciiString)
            return std::string(reinterpret_cast<const char*>(at), o.count);
        // Three bytes per unit is the upper bound: a single unit needs at most 3, and a surrogate
        // pair 4 for its two. U8_APPEND_UNSAFE does not check for room, so this size must hold.
        std::string text(o.count * 3, '\0');
        auto* out = reinterpret_cast<std::uint8_t*>(text.data());
        std::size_t written = 0;
        for (std::size_t i = 0; i < o.count; ++i) {
            UChar32 c = static_cast<UChar32>(readBigEndian(at + 2 * i, 2));
            // D83D DE00 becomes (0x3D << 10) + 0x200 + 0x10000 = 0x1F600, and both units are
            // consumed. If the next unit is not a trail, it is left for the next turn.
            if (U16_IS_LEAD(c) && i + 1 < o.count) {
                const auto next = static_cast<UChar32>(readBigEndian(at + 2 * i + 2, 2));
                if (U16_IS_TRAIL(next)) {
                    c = U16_GET_SUPPLEMENTARY(c, next);
                    ++i;
                }
            }
            if (U_IS_SURROGATE(c))
                c = 0xFFFD; // a lone surrogate has no UTF-8 form
            U8_APPEND_UNSAFE(out, written, c);
        }
        text.resize(written);
        return text;
    }

    PlistValue build(std::size_t index) const {
        const Object o = objectAt(index);
        switch (o.kind) {
        case Kind::boolean:
            return PlistValue::boolean(o.marker == 0x09);
        case Kind::integer: {
            const std::size_t size = o.count == 16 ? 8 : o.count;
            const std::size_t at = o.count == 16 ? o.payload + 8 : o.payload;
            const std::uint64_t raw = readBigEndian(bytes_.data() + at, size);
            // One, two and four bytes are unsigned; eight and sixteen are two's complement.
            return PlistValue::integer(static_cast<std::int64_t>(raw));
        }
        case Kind::real:
            return PlistValue::real(readReal(o.payload, o.count));
        case Kind::date:
            return PlistValue::date({readReal(o.payload, 8)});
        case Kind::data: {
            const auto* at = bytes_.data() + o.payload;
            return PlistValue::data(PlistValue::Data(at, at + o.count));
        }
        case Kind::asciiString:
        case Kind::utf16String:
            return PlistValue::string(readString(o));
        case Kind::array: {
            PlistValue::Array array;
            array.reserve(o.count);
            for (std::uint64_t i = 0; i < o.count; ++i)
                array.push_back(build(refAt(o.payload + i * refSize_)));
            return PlistValue::array(std::move(array));
        }
        case Kind::dictionary: {
            std::vector<PlistValue::Dictionary::value_type> entries;
            entries.reserve(o.count);
            const std::size_t values = o.payload + o.count * refSize_;
            for (std::uint64_t i = 0; i < o.count; ++i)
                entries.emplace_back(readString(*object(refAt(o.payload + i * refSize_))),
                                     build(refAt(values + i * refSize_)));
            // A repeated key keeps its last value.
            return PlistValue::dictionary(PlistValue::Dictionary::fromEntries(std::move(entries)));
        }
        }
        return {};
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t objectCount_ = 0;
    std::size_t topObject_ = 0;
    std::size_t tableOffset_ = 0;
    std::vector<Shape> shapes_;
    std::uint64_t visits_ = 0;
    std::uint64_t visitBudget_ = 0;
};

} // namespace

std::expected<PlistValue, Failure> readBinary(std::span<const std::uint8_t> bytes) {
    return BinaryReader(bytes).read();
}

std::expected<PlistEntries, Failure> readBinaryEntries(std::span<const std::uint8_t> bytes) {
    return BinaryReader(bytes).readEntries();
}

} // namespace platform::plist_detail
