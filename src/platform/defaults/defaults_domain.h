#pragma once

#include <expected>

#include "platform/failure.h"
#include "platform/plist/property_list.h"

namespace platform {

// Where a user-defaults domain keeps its values between runs: the whole domain, a dictionary,
// is read once and written whole on every change.
class DefaultsDomain {
public:
    virtual ~DefaultsDomain() = default;
    // The stored dictionary; empty when nothing is stored or what is stored cannot be read.
    virtual PlistValue read() = 0;
    // Stores the dictionary. On failure the previously stored values stay as they were.
    virtual std::expected<void, Failure> write(const PlistValue& dictionary) = 0;
    // Keeps a copy of a value under a key outside the domain, where the user can find it (a
    // stored value that the program could not read, before it is replaced); gives where.
    virtual std::expected<std::string, Failure> keepAside(std::string_view key,
                                                          const PlistValue& value) = 0;
};

} // namespace platform
