#include "platform/linux/passwd_user_account.h"

#include <chrono>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_desktop {

namespace {

// Long enough for one menu's rows, short enough that a changed name shows at the next opening.
constexpr auto nameLifetime = std::chrono::seconds(1);

std::string passwdFullName() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    struct passwd entry;
    struct passwd* result = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!result || !result->pw_gecos)
        return {};
    return fullNameFromGecos(result->pw_gecos);
}

} // namespace

std::string PasswdUserAccount::fullName() const {
    std::lock_guard lock(mutex_);
    auto now = steadyNow();
    if (!name_ || now - readAt_ >= nameLifetime) {
        name_ = passwdFullName();
        readAt_ = now;
    }
    return *name_;
}

} // namespace platform::linux_desktop
