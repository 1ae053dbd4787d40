/*
 * Creates, reads, writes and hashes 128-bit identifiers held as 16 bytes. The first byte supplies
 * the first two digits in both reading and writing, so the two are inverses apart from letter
 * case. Reading checks only the layout and the digits, not the version, so any 128-bit value is
 * accepted.
 */
#include "platform/text/uuid.h"

#include <random>

namespace platform {

namespace {

// A single 32-bit seed would let two runs of the program share their whole sequence of
// identifiers; the generator gets 256 bits from the system instead.
std::mt19937_64 seededGenerator() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

} // namespace

Uuid Uuid::random() {
    // One generator per thread needs no lock, and each thread seeds its own.
    thread_local std::mt19937_64 generator = seededGenerator();
    std::array<std::uint8_t, 16> bytes;
    std::uint64_t high = generator();
    std::uint64_t low = generator();
    for (int i = 0; i < 8; ++i) {
        // Bytes are taken from the top down: the shift is 56 for i = 0 and 0 for i = 7.
        bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    // Version and variant overwrite six random bits, leaving 122. Here 0xAB becomes 0x4B; in byte
    // 8, 0xFF becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    // Counts digits without hyphens. The fixed length of 36 less four hyphens gives 32, so nibble
    // / 2 stays below 16.
    int nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
            continue;
        }
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return std::nullopt;
        // Even digits fill the upper half: "4F" gives 0x40, then 0x4F. Combining with OR relies on
        // the bytes starting at zero.
        bytes[nibble / 2] =
            static_cast<std::uint8_t>(bytes[nibble / 2] | (value << (nibble % 2 ? 0 : 4)));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0xf]);
    }
    return out;
}

std::size_t UuidHash::operator()(const Uuid& uuid) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The product wraps modulo 2^64, which is well defined for unsigned integers, and the bytes'
    // order affects the result.
    for (auto b : uuid.bytes())
        h = (h ^ b) * 0x100000001b3ull;
    return static_cast<std::size_t>(h);
}

} // namespace platform
