/*
 * Answers image requests from a table of prepared images first, and otherwise from the size in a
 * PNG header, without decoding pixels. Requests are logged before the lookup, so failed ones count
 * too.
 */
#include "platform/sim/sim_image_files.h"

#include <array>
#include <cstring>
#include <fstream>

namespace platform::sim {

namespace {

// PNG stores integers with the highest byte first: 00 00 01 02 gives 256 + 2 = 258.
std::uint32_t bigEndian(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The size in a PNG file's header chunk: the signature, then IHDR with width and height.
std::optional<Size> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reaches just past the height: signature 8 bytes, chunk length 4, chunk type 4, width 4,
    // height 4. A shorter file fails the read.
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return std::nullopt;
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(header.data(), signature, sizeof signature) != 0 ||
        std::memcmp(header.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto width = bigEndian(header.data() + 16), height = bigEndian(header.data() + 20);
    // The upper limit also bounds the bitmap that the caller allocates from this size.
    if (width == 0 || height == 0 || width > 4096 || height > 4096)
        return std::nullopt;
    return Size{static_cast<double>(width), static_cast<double>(height)};
}

} // namespace

std::optional<Image> SimImageFiles::imageWithContentsOfFile(const std::filesystem::path& file) {
    reads.push_back(file);
    if (auto it = images.find(file); it != images.end())
        return it->second;
    auto size = pngSize(file);
    if (!size)
        return std::nullopt;
    return Image::withBitmap(Bitmap(static_cast<int>(size->width), static_cast<int>(size->height)),
                             1);
}

} // namespace platform::sim
