#pragma once

#include "platform/plist/property_list.h"
#include "support/temp_dir.h"

// Points the installed system's main bundle at a folder of the test holding an "Info.plist" with
// these information keys (and whatever resources the test puts beside it), and back at its
// previous folder when it goes.
class InfoKeys {
public:
    explicit InfoKeys(const platform::PlistValue::Dictionary& keys);
    ~InfoKeys();
    InfoKeys(const InfoKeys&) = delete;
    InfoKeys& operator=(const InfoKeys&) = delete;
    void set(const platform::PlistValue::Dictionary& keys);
    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path previous_;
};
