/*
 * Finds resources in a folder and reads the information dictionary there, keeping it after first
 * use. The lookup gives a path only for something that exists, and dictionaryArrayResource()
 * builds on it to load and check a whole property list. An empty folder path is treated as holding
 * nothing, since a name joined to it would resolve against the working directory.
 */
#include "platform/defaults/bundle.h"

#include <fstream>
#include <iterator>

#include "platform/files/file_contents.h"
#include "platform/plist/property_list.h"
#include "platform/system.h"

namespace platform {

void Bundle::setResourcesFolder(std::filesystem::path folder) {
    resourcesFolder_ = std::move(folder);
    // Both caches hold content of the old folder and must go with it. A reference obtained from
    // infoDictionary() ends here too.
    info_.reset();
    stringTables_.clear();
}

std::optional<Url> Bundle::bundleURL() const {
    if (bundleFolder_.empty())
        return std::nullopt;
    return Url::fileURLWithPath(bundleFolder_.string(), true);
}

std::optional<std::filesystem::path> Bundle::urlForResource(std::string_view name,
                                                            std::string_view extension) const {
    if (name.empty() || resourcesFolder_.empty())
        return std::nullopt;
    std::string file(name);
    if (!extension.empty())
        file.append(".").append(extension);
    auto path = resourcesFolder_ / file;
    // With an error code, exists() does not throw when the path cannot be examined; that counts as
    // absent.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

const PlistValue& Bundle::infoDictionary() const {
    if (!info_) {
        // Set before reading, so a failed read is remembered as an empty dictionary and the file
        // is not tried again until the folder changes.
        info_ = PlistValue::dictionary();
        std::ifstream in(resourcesFolder_ / "Info.plist", std::ios::binary);
        if (in && !resourcesFolder_.empty()) {
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            auto value = readPropertyList(bytes);
            if (value && value->asDictionary())
                info_ = std::move(*value);
        }
    }
    return *info_;
}

std::optional<PlistValue> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    if (auto* value = infoDictionary().find(key))
        return *value;
    return std::nullopt;
}

Bundle& mainBundle() {
    return facility<Bundle>();
}

std::optional<PlistValue::Array> dictionaryArrayResource(std::string_view name,
                                                         std::string_view extension) {
    auto path = mainBundle().urlForResource(name, extension);
    if (!path)
        return std::nullopt;
    auto bytes = readFileContents(Url::fileURLWithPath(path->string()));
    if (!bytes)
        return std::nullopt;
    auto value = readPropertyList(std::span<const std::uint8_t>(*bytes));
    if (!value || !value->asArray())
        return std::nullopt;
    // One element of another type rejects the whole array, so callers can rely on each element
    // being a dictionary.
    for (auto& element : *value->asArray())
        if (!element.asDictionary())
            return std::nullopt;
    return std::move(*value->asArray());
}

} // namespace platform
