#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/property_list.h"
#include "platform/text/url.h"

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

    // The bundle itself: the install tree, whose bin folder holds the program. None when the
    // system does not know it.
    std::optional<Url> bundleURL() const;
    void setBundleFolder(std::filesystem::path folder) { bundleFolder_ = std::move(folder); }

    // The resource "<name>.<extension>" (or "<name>" for an empty extension), file or folder,
    // when it exists.
    std::optional<std::filesystem::path> urlForResource(std::string_view name,
                                                        std::string_view extension) const;
    std::optional<PlistValue> objectForInfoDictionaryKey(std::string_view key) const;

    // The text for the key in a string table of the current localisation: "<table>.strings"
    // ("Localizable.strings" for none or an empty name) in "<localisation>.lproj", a property-list
    // dictionary. Without an entry: the value when it is given and not empty, else the key itself.
    std::string localizedStringForKey(std::string_view key, std::optional<std::string_view> value,
                                      std::optional<std::string_view> table) const;
    // The localisation whose string tables are read: the development region ("en" when the
    // information keys name none). The program ships this one localisation only.
    std::string localization() const;

private:
    // Read once; a missing or unreadable "Info.plist" gives no keys.
    const PlistValue& infoDictionary() const;

    std::filesystem::path resourcesFolder_;
    std::filesystem::path bundleFolder_;
    mutable std::optional<PlistValue> info_;
    // String tables by name, each read once.
    mutable std::map<std::string, PlistValue::Dictionary, std::less<>> stringTables_;
};

// The main bundle, a facility of the installed system.
Bundle& mainBundle();

// The main bundle's resource read as a property list whose top level is an array of
// dictionaries; none when it is missing, cannot be read or parsed, or has another shape.
std::optional<PlistValue::Array> dictionaryArrayResource(std::string_view name,
                                                         std::string_view extension);

} // namespace platform
