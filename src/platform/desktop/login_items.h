#pragma once

#include <expected>

#include "platform/failure.h"

namespace platform {

// The program's own entry among the items that start at login.
class LoginItems {
public:
    // Status of the entry: not registered, registered, or registered but waiting for the user's
    // approval (switched off in the desktop's settings).
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual ~LoginItems() = default;
    virtual Status status() const = 0;
    virtual std::expected<void, Failure> registerMainApplication() = 0;
    virtual std::expected<void, Failure> unregisterMainApplication() = 0;
};

LoginItems& loginItems();

} // namespace platform
