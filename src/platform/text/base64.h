#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 with the standard alphabet and "=" padding (RFC 4648). Decoding is strict: no white
// space, no missing padding, no characters outside the alphabet, and no stray bits in the last
// group, so that every accepted text is the encoding of exactly one byte sequence.
namespace platform::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace platform::base64
