/*
 * Assembles binary property lists byte by byte, including broken ones, for tests of a reader. Each
 * add call stores one encoded object and returns its number, which later containers use as a
 * reference; build() then writes the objects in that order, followed by their offsets and the
 * trailer. References are not checked, so a test can point one at a missing object.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Hand-made "bplist00" files for the reader's tests: objects are raw bytes, references are
// object numbers, and build() lays out the offset table and trailer.
class BinaryPlistBuilder {
public:
    explicit BinaryPlistBuilder(int refSize = 1) : refSize_(refSize) {}

    std::size_t add(std::vector<std::uint8_t> bytes) {
        objects_.push_back(std::move(bytes));
        return objects_.size() - 1;
    }
    // The number the next object gets.
    std::size_t size() const { return objects_.size(); }
    // Lets an object refer to itself or to a later one: add a placeholder, then replace it once
    // the numbers are known. The object must exist, or at() throws.
    void replace(std::size_t object, std::vector<std::uint8_t> bytes) {
        objects_.at(object) = std::move(bytes);
    }
    std::size_t addArray(const std::vector<std::size_t>& refs) {
        return add(container(0xA0, refs.size(), refs));
    }
    // The count is that of the pairs, while the references are all keys followed by all values:
    // two pairs give count 2 and four references.
    std::size_t addDictionary(const std::vector<std::size_t>& keys,
                              const std::vector<std::size_t>& values) {
        std::vector<std::size_t> refs = keys;
        refs.insert(refs.end(), values.begin(), values.end());
        return add(container(0xD0, keys.size(), refs));
    }
    std::size_t addAscii(std::string_view text) {
        std::vector<std::uint8_t> bytes = header(0x50, text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        return add(std::move(bytes));
    }
    // Units are written high byte first, and the count is in units, not bytes, so a surrogate pair
    // counts as two.
    std::size_t addUtf16(const std::vector<char16_t>& units) {
        std::vector<std::uint8_t> bytes = header(0x60, units.size());
        for (char16_t unit : units) {
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            bytes.push_back(static_cast<std::uint8_t>(unit));
        }
        return add(std::move(bytes));
    }
    std::size_t addData(std::size_t size) {
        std::vector<std::uint8_t> bytes = header(0x40, size);
        bytes.resize(bytes.size() + size, 0xAB);
        return add(std::move(bytes));
    }

    // The file; offsetTableOffsetDelta and objectCountDelta corrupt the trailer on purpose.
    std::vector<std::uint8_t> build(std::size_t top = 0, std::int64_t tableOffsetDelta = 0,
                                    std::int64_t objectCountDelta = 0) const {
        std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t tableOffset = out.size();
        for (std::uint64_t offset : offsets)
            put(out, offset, 8);
        // The trailer takes 32 bytes: six zeros, the offset size, the reference size and three
        // 8-byte numbers. The offset size of 8 must match the width used for the table above.
        out.insert(out.end(), 6, 0);
        out.push_back(8);
        out.push_back(static_cast<std::uint8_t>(refSize_));
        put(out, objects_.size() + objectCountDelta, 8);
        put(out, top, 8);
        put(out, tableOffset + tableOffsetDelta, 8);
        return out;
    }

    // Counts up to 14 fit in the marker's low half. From 15 on that half is 0xF and an 8-byte
    // integer object, marked 0x13, follows: 20 ASCII characters start with 5F 13, seven zero bytes
    // and 14.
    static std::vector<std::uint8_t> header(std::uint8_t marker, std::size_t count) {
        if (count < 15)
            return {static_cast<std::uint8_t>(marker | count)};
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(marker | 0x0F), 0x13};
        put(bytes, count, 8);
        return bytes;
    }
    // Big-endian. A value too wide loses its high bytes: 300 in one byte becomes 2C, so more than
    // 256 objects need a larger reference size.
    static void put(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

private:
    std::vector<std::uint8_t> container(std::uint8_t marker, std::size_t count,
                                        const std::vector<std::size_t>& refs) const {
        std::vector<std::uint8_t> bytes = header(marker, count);
        for (std::size_t ref : refs)
            put(bytes, ref, refSize_);
        return bytes;
    }

    int refSize_;
    std::vector<std::vector<std::uint8_t>> objects_;
};
