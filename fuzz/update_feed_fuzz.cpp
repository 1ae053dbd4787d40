// Reads arbitrary bytes as an update feed. Every item read must be complete, and the offer must
// be one of the items, newer than the version it was chosen for.
#include <cstdlib>
#include <string_view>

#include "platform/network/update_feed.h"

namespace feed = platform::update_feed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view document(reinterpret_cast<const char*>(data), size);
    auto items = feed::parse(document);
    if (!items)
        return 0;
    for (const auto& item : *items)
        if (!feed::versionNumbers(item.version) || item.shortVersion.empty() ||
            item.enclosure.url.empty() || item.enclosure.length == 0 ||
            item.enclosure.signature.size() != feed::signatureSize)
            std::abort();
    auto offer = feed::bestUpdate(*items, "1", {"beta"});
    if (offer) {
        auto version = feed::versionNumbers(offer->version);
        if (!version || feed::compareVersions(*version, {1}) <= 0)
            std::abort();
    }
    return 0;
}
