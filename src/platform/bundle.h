#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/property_list.h"

namespace platform {

// The application's bundle: a resources folder holding the resources and "Info.plist", whose
// dictionary gives the information keys. The install tree's share/pomodeck-revela and the
// build tree's copy of it both have that shape.
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourcesFolder)
        : resourcesFolder_(std::move(resourcesFolder)) {}

    const std::filesystem::path& resourcesFolder() const { return resourcesFolder_; }
    // The simulated system lets a test point this at its own folder.
    void setResourcesFolder(std::filesystem::path folder);

    // The resource "<name>.<extension>" (or "<name>" for an empty extension), file or folder,
    // when it exists.
    std::optional<std::filesystem::path> urlForResource(std::string_view name,
                                                        std::string_view extension) const;
    std::optional<PlistValue> objectForInfoDictionaryKey(std::string_view key) const;

private:
    // Read once; a missing or unreadable "Info.plist" gives no keys.
    const PlistValue& infoDictionary() const;

    std::filesystem::path resourcesFolder_;
    mutable std::optional<PlistValue> info_;
};

// The main bundle, a facility of the installed system.
Bundle& mainBundle();

} // namespace platform
