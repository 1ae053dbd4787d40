/*
 * Looks up texts by key, loading each string table on first use and keeping it in the bundle. The
 * region from the information dictionary picks the folder, so that dictionary is read before the
 * first table.
 */
#include <fstream>
#include <iterator>

#include "platform/defaults/bundle.h"

namespace platform {

std::string Bundle::localization() const {
    auto region = objectForInfoDictionaryKey("CFBundleDevelopmentRegion");
    if (region && region->asString() && !region->asString()->empty())
        return *region->asString();
    return "en";
}

std::string Bundle::localizedStringForKey(std::string_view key,
                                          std::optional<std::string_view> value,
                                          std::optional<std::string_view> table) const {
    std::string name(table && !table->empty() ? *table : "Localizable");
    auto it = stringTables_.find(name);
    if (it == stringTables_.end()) {
        PlistValue::Dictionary strings;
        if (!resourcesFolder_.empty()) {
            std::ifstream in(resourcesFolder_ / (localization() + ".lproj") / (name + ".strings"),
                             std::ios::binary);
            if (in) {
                const std::string bytes(std::istreambuf_iterator<char>(in), {});
                auto parsed = readPropertyList(bytes);
                if (parsed && parsed->asDictionary())
                    strings = std::move(*parsed->asDictionary());
            }
        }
        // A table that is missing or unreadable is stored empty, so its file is not tried again.
        // The name alone is enough as the key, because setResourcesFolder() clears the tables
        // together with the dictionary that gives the localisation.
        it = stringTables_.emplace(name, std::move(strings)).first;
    }
    // An entry that is not a string counts as missing.
    if (auto found = it->second.find(key); found != it->second.end() && found->second.asString())
        return *found->second.asString();
    if (value && !value->empty())
        return std::string(*value);
    return std::string(key);
}

} // namespace platform
