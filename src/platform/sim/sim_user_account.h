/*
 * Reports the full name from a public field, empty until the test sets it.
 */
#pragma once

#include <string>

#include "platform/session/user_account.h"

namespace platform::sim {

class SimUserAccount : public UserAccount {
public:
    std::string fullName() const override { return name; }
    std::string name;
};

} // namespace platform::sim
