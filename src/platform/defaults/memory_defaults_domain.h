#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/defaults/defaults_domain.h"

namespace platform {

// A domain kept in memory, for tests. It stores the encoded bytes, so it refuses exactly the
// values that a file-backed domain refuses.
class MemoryDefaultsDomain : public DefaultsDomain {
public:
    MemoryDefaultsDomain() = default;
    explicit MemoryDefaultsDomain(const PlistValue& dictionary);

    PlistValue read() override;
    std::expected<void, Failure> write(const PlistValue& dictionary) override;
    std::expected<std::string, Failure> keepAside(std::string_view key,
                                                  const PlistValue& value) override;

    // The values kept aside, in order, with their keys.
    const std::vector<std::pair<std::string, PlistValue>>& keptAside() const { return kept_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::pair<std::string, PlistValue>> kept_;
};

} // namespace platform
