/*
 * Looks up a dictionary entry by key; null means no dictionary or no such key.
 */
#include "platform/property_list.h"

namespace platform {

const PlistValue* PlistValue::find(std::string_view key) const {
    auto* dictionary = asDictionary();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

} // namespace platform
