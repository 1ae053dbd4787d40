#pragma once

#include <string>

namespace platform {

// A failed platform operation, in the platform's own terms: an error domain, a code and the
// description text that alerts and log lines show.
struct Failure {
    std::string domain;
    long code = 0;
    std::string description;

    bool is(const std::string& otherDomain, long otherCode) const {
        return domain == otherDomain && code == otherCode;
    }
    friend bool operator==(const Failure&, const Failure&) = default;

    static Failure posix(int error, const std::string& context);
    static Failure cocoa(long code, std::string description);
};

// The Foundation error domain and the codes that the program tells apart.
inline const std::string cocoaErrorDomain = "NSCocoaErrorDomain";
inline const std::string posixErrorDomain = "NSPOSIXErrorDomain";
inline const std::string osStatusErrorDomain = "NSOSStatusErrorDomain";
namespace cocoa {
inline constexpr long fileNoSuchFile = 4;
inline constexpr long fileReadUnknown = 256;
inline constexpr long fileReadNoSuchFile = 260;
inline constexpr long fileWriteUnknown = 512;
inline constexpr long propertyListReadCorrupt = 3840;
inline constexpr long propertyListWriteInvalid = 3852;
} // namespace cocoa

} // namespace platform
