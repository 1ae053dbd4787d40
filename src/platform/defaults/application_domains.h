#pragma once

#include <filesystem>
#include <string_view>

#include "platform/plist/property_list.h"

namespace platform {

// Other applications' preference domains, read only. Each is stored as the application's own
// domain is, a property-list dictionary in a file named for its bundle identifier ("<identifier>
// .plist"), in a folder the system names.
class ApplicationDomains {
public:
    explicit ApplicationDomains(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    // The simulated system lets a test point this at its own folder.
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    // The domain's values. Empty when the file is missing, unreadable or no dictionary, and for
    // an identifier that is not a plain file name (letters, digits, ".", "-", "_"; no leading
    // "."), so an identifier from outside cannot reach another file.
    PlistValue::Dictionary read(std::string_view bundleIdentifier) const;

private:
    std::filesystem::path folder_;
};

bool isPlainBundleIdentifier(std::string_view bundleIdentifier);

} // namespace platform
