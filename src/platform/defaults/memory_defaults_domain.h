#pragma once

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

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace platform
