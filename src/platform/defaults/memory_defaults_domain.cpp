#include "platform/defaults/memory_defaults_domain.h"

namespace platform {

MemoryDefaultsDomain::MemoryDefaultsDomain(const PlistValue& dictionary) {
    // A dictionary that cannot be encoded leaves bytes_ empty, and the constructor reports
    // nothing.
    if (auto bytes = writeBinaryPropertyList(dictionary))
        bytes_ = std::move(*bytes);
}

PlistValue MemoryDefaultsDomain::read() {
    auto value = readPropertyList(bytes_);
    if (!value || !value->asDictionary())
        return PlistValue::dictionary();
    return std::move(*value);
}

std::expected<void, Failure> MemoryDefaultsDomain::write(const PlistValue& dictionary) {
    auto bytes = writeBinaryPropertyList(dictionary);
    if (!bytes)
        return std::unexpected(bytes.error());
    // Reached only after encoding succeeded, so a refused value leaves the earlier bytes.
    bytes_ = std::move(*bytes);
    return {};
}

std::expected<std::string, Failure> MemoryDefaultsDomain::keepAside(std::string_view key,
                                                                    const PlistValue& value) {
    kept_.emplace_back(std::string(key), value);
    return "memory " + std::to_string(kept_.size());
}

} // namespace platform
