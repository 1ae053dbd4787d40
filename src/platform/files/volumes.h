#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace platform {

// Facts about the volume that holds a path.
class Volumes {
public:
    virtual ~Volumes() = default;
    // Whether the volume is read-only; none when the volume does not say. Fails when the path's
    // volume cannot be examined.
    virtual std::expected<std::optional<bool>, Failure> isReadOnly(const std::string& path) = 0;
};

Volumes& volumes();

} // namespace platform
