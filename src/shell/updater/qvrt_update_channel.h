#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/network/software_update.h"

namespace shell {

// Lets pre-release builds receive the "beta" channel.
class QVRTUpdateChannelDelegate : public platform::UpdaterDelegate {
public:
    std::set<std::string> allowedUpdateChannels() override;
};

// Whether a version text names a pre-release: it holds "a", "b" or "rc" once lower-cased.
bool isPrereleaseVersion(std::optional<std::string_view> version);
// Whether this build is a pre-release, by its "CFBundleShortVersionString".
bool isPrereleaseBuild();

} // namespace shell
