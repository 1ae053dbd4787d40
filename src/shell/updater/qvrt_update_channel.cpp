/*
 * Opens the "beta" update channel to a build whose own version text looks like a pre-release, and
 * names no channel for others.
 */
#include "shell/updater/qvrt_update_channel.h"

#include "platform/defaults/bundle.h"
#include "platform/text/text.h"

namespace shell {

std::set<std::string> QVRTUpdateChannelDelegate::allowedUpdateChannels() {
    if (isPrereleaseBuild())
        return {"beta"};
    return {};
}

bool isPrereleaseVersion(std::optional<std::string_view> version) {
    if (!version)
        return false;
    // "1.2B3" becomes "1.2b3" and matches by its "b"; "1.2.3" does not match.
    auto lowered = platform::text::lower(*version);
    return lowered.contains('a') || lowered.contains('b') || lowered.contains("rc");
}

bool isPrereleaseBuild() {
    auto value = platform::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (value && value->asString())
        return isPrereleaseVersion(*value->asString());
    // A missing or non-text version counts as a release.
    return isPrereleaseVersion(std::nullopt);
}

} // namespace shell
