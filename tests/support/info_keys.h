#pragma once

#include "platform/plist/property_list.h"
#include "support/temp_dir.h"

// Points the installed system's main bundle at a folder of the test holding an "Info.plist" with
// these information keys (and whatever resources the test puts beside it).
class InfoKeys {
public:
    explicit InfoKeys(const platform::PlistValue::Dictionary& keys);
    void set(const platform::PlistValue::Dictionary& keys);
    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    TempDir dir_;
};
