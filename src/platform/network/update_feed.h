#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

// The signed update feed: an RSS 2.0 document whose items carry, in the namespace
// "urn:x-pomodeck-revela:updates:1", a build version, a display version and an optional channel,
// and whose enclosure carries the download's length and the Ed25519 signature of its bytes.
namespace platform::update_feed {

inline constexpr std::string_view feedNamespace = "urn:x-pomodeck-revela:updates:1";
// Larger feeds are refused before they are read.
inline constexpr std::size_t maximumFeedSize = 1u << 20;
inline constexpr std::size_t signatureSize = 64;

struct Enclosure {
    std::string url;
    std::uint64_t length = 0;
    std::vector<std::uint8_t> signature;
    friend bool operator==(const Enclosure&, const Enclosure&) = default;
};

struct Item {
    std::string title;
    // Dotted integers, compared with the running build's "CFBundleVersion".
    std::string version;
    std::string shortVersion;
    // Empty: the default channel.
    std::string channel;
    // The release notes, HTML.
    std::string notes;
    Enclosure enclosure;
    friend bool operator==(const Item&, const Item&) = default;
};

// The feed's complete items, in document order; items that lack a field or hold a malformed one
// are left out. Fails for a document that is not a well-formed RSS feed, that declares a
// document type or refers to entities, or that is larger than the maximum.
std::expected<std::vector<Item>, Failure> parse(std::string_view document);

// The numbers of a version of dotted integers ("1.10.2"); none for any other text.
std::optional<std::vector<std::uint64_t>> versionNumbers(std::string_view version);
// Compares dotted-integer versions; missing trailing numbers count as 0 ("1.0" equals "1").
// Negative, zero or positive as a is below, equal to or above b.
int compareVersions(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

// The item with the greatest version above the current one on the default channel or an allowed
// one; none when there is no such item or the current version is not dotted integers.
std::optional<Item> bestUpdate(const std::vector<Item>& items, std::string_view currentVersion,
                               const std::set<std::string>& allowedChannels);

} // namespace platform::update_feed
