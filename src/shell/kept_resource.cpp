#include "shell/kept_resource.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/defaults/bundle.h"
#include "platform/system.h"

namespace shell {

namespace {

struct KeptResources {
    std::map<std::pair<std::string, std::string>, std::optional<std::filesystem::path>> paths;
};

} // namespace

const std::optional<std::filesystem::path>& keptResource(const std::string& name,
                                                         const std::string& extension) {
    auto& kept = platform::System::current().sharedInstance<KeptResources>(
        [] { return std::make_unique<KeptResources>(); });
    auto key = std::make_pair(name, extension);
    auto found = kept.paths.find(key);
    if (found == kept.paths.end())
        found =
            kept.paths.emplace(key, platform::mainBundle().urlForResource(name, extension)).first;
    return found->second;
}

} // namespace shell
