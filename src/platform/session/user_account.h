#pragma once

#include <string>
#include <string_view>

namespace platform {

// The logged-in user's account.
class UserAccount {
public:
    virtual ~UserAccount() = default;
    // The user's full name; empty when the account has none.
    virtual std::string fullName() const = 0;
};

// Shorthand for the installed system's UserAccount::fullName.
std::string fullUserName();

// The full name held in a passwd GECOS field: the text up to the first comma.
std::string fullNameFromGecos(std::string_view gecos);

} // namespace platform
