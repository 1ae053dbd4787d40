#pragma once

#include "platform/session/user_account.h"

namespace platform::linux_desktop {

// The full name from the passwd entry of the process's user.
class PasswdUserAccount : public UserAccount {
public:
    std::string fullName() const override;
};

} // namespace platform::linux_desktop
