#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/failure.h"

// Ed25519 signatures of update downloads (libsodium): the feed carries the signature of the
// download's bytes, the program's information keys the public key.
namespace platform::update_signature {

inline constexpr std::size_t publicKeySize = 32;
inline constexpr std::size_t secretKeySize = 64;
inline constexpr std::size_t signatureSize = 64;

struct KeyPair {
    std::vector<std::uint8_t> publicKey;
    std::vector<std::uint8_t> secretKey;
};

KeyPair generateKeyPair();

// The detached signature of the bytes of the open file.
std::expected<std::vector<std::uint8_t>, Failure> signFile(int fd,
                                                           std::span<const std::uint8_t> secretKey);
// Whether the signature is the key's signature of the bytes of the open file. Fails when the
// file cannot be read.
std::expected<bool, Failure> verifyFile(int fd, std::span<const std::uint8_t> signature,
                                        std::span<const std::uint8_t> publicKey);

} // namespace platform::update_signature
