#pragma once

#include <optional>
#include <string>

namespace platform {

// The machine's model name as its firmware gives it ("/sys/class/dmi/id/product_name", as the
// system paths place it): the bytes up to the first zero byte, without the line end, decoded as
// UTF-8 with invalid bytes replaced; none when it cannot be read or is empty.
std::optional<std::string> hardwareModel();

} // namespace platform
