#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The fields of an os-release file: "KEY=value" lines, the value bare or in single or double
// quotes (with backslash escapes in double quotes); comments, blank lines and lines that are no
// assignment are skipped. A later assignment of a key wins.
std::map<std::string, std::string> parseOsRelease(std::string_view text);

// The web page of the operating system: HOME_URL of "/etc/os-release", else of
// "/usr/lib/os-release" (as the system paths place them); none unless it is an http or https URL.
std::optional<std::string> operatingSystemHomePage();

} // namespace platform
