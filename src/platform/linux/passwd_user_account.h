#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/session/user_account.h"

namespace platform::linux_desktop {

// The full name from the passwd entry of the process's user.
class PasswdUserAccount : public UserAccount {
public:
    // Read at most once a second: a menu asks for every Log Out row it builds.
    std::string fullName() const override;

private:
    mutable std::mutex mutex_;
    mutable std::optional<std::string> name_;
    mutable SteadyTime readAt_;
};

} // namespace platform::linux_desktop
