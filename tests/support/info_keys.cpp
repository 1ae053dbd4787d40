/*
 * Writes the keys as Info.plist in a temporary folder and points the main bundle there until
 * destruction.
 */
#include "support/info_keys.h"

#include <stdexcept>

#include "platform/defaults/bundle.h"

// The previous folder must be read before set() replaces it.
InfoKeys::InfoKeys(const platform::PlistValue::Dictionary& keys)
    : previous_(platform::mainBundle().resourcesFolder()) {
    set(keys);
}

InfoKeys::~InfoKeys() {
    platform::mainBundle().setResourcesFolder(previous_);
}

void InfoKeys::set(const platform::PlistValue::Dictionary& keys) {
    auto xml = platform::writeXmlPropertyList(platform::PlistValue::dictionary(keys));
    if (!xml)
        throw std::runtime_error("the information keys cannot be written");
    dir_.write("Info.plist", *xml);
    platform::mainBundle().setResourcesFolder(dir_.path());
}
