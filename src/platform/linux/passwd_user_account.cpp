/*
 * Reads the passwd entry of the real user and takes the full name from its GECOS field, giving an
 * empty string when either is absent.
 */
#include "platform/linux/passwd_user_account.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_desktop {

std::string PasswdUserAccount::fullName() const {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    struct passwd entry;
    struct passwd* result = nullptr;
    // ERANGE means the entry didn't fit: 4096 bytes become 8192, then 16384.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!result || !result->pw_gecos)
        return {};
    return fullNameFromGecos(result->pw_gecos);
}

} // namespace platform::linux_desktop
