/*
 * Forwards the name lookup to the installed UserAccount and cuts GECOS text, kept whole when
 * comma-free.
 */
#include "platform/session/user_account.h"

#include "platform/system.h"

namespace platform {

std::string fullUserName() {
    return facility<UserAccount>().fullName();
}

std::string fullNameFromGecos(std::string_view gecos) {
    return std::string(gecos.substr(0, gecos.find(',')));
}

} // namespace platform
