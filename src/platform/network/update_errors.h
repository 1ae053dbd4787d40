#pragma once

#include <string>

#include "platform/failure.h"

// The software-update framework's errors: each description is one plain sentence for the user.
namespace platform {

inline const std::string updateErrorDomain = "RevelaUpdateErrorDomain";

namespace update_error {
inline constexpr long insecureFeed = 1;
inline constexpr long configuration = 2;
inline constexpr long network = 3;
inline constexpr long feedUnreadable = 4;
inline constexpr long download = 5;
inline constexpr long signature = 6;
inline constexpr long saving = 7;
inline constexpr long cancelled = 8;
} // namespace update_error

inline Failure updateFailure(long code, std::string description) {
    return Failure{updateErrorDomain, code, std::move(description)};
}

} // namespace platform
