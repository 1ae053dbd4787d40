/*
 * Builds Failure values for two error domains, making sure that each has a description to show.
 */
#include "platform/failure.h"

#include <cstring>

namespace platform {

Failure Failure::posix(int error, const std::string& context) {
    // Copied at once, because a later strerror() call may overwrite the text it returned.
    std::string text = std::strerror(error);
    return Failure{posixErrorDomain, error, context.empty() ? text : context + ": " + text};
}

Failure Failure::cocoa(long code, std::string description) {
    // A text from the caller is kept as it is; only an empty one is filled in from the code.
    if (description.empty()) {
        switch (code) {
        case cocoa::propertyListReadCorrupt:
            description = "The data couldn’t be read because it isn’t in the correct format.";
            break;
        case cocoa::propertyListWriteInvalid:
            description = "The data couldn’t be written because it isn’t in the correct format.";
            break;
        case cocoa::fileReadNoSuchFile:
            description = "The file couldn’t be opened because there is no such file.";
            break;
        case cocoa::fileReadUnknown:
            description = "The file couldn’t be opened.";
            break;
        case cocoa::fileWriteUnknown:
            description = "The file couldn’t be saved.";
            break;
        // Codes without a case keep their number in the text: fileNoSuchFile ends in "(error 4)".
        default:
            description =
                "The operation couldn’t be completed. (error " + std::to_string(code) + ")";
        }
    }
    return Failure{cocoaErrorDomain, code, std::move(description)};
}

} // namespace platform
