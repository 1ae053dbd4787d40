#pragma once

#include <string>

#include "platform/url.h"

namespace platform {

// The file-system path of a file URL as raw bytes: escapes are decoded whatever bytes they
// give, so a name that is not UTF-8 comes back as it is on disk (Url::path() keeps such a path
// encoded). A trailing "/" other than the root's is dropped. Empty for other URLs.
std::string fileSystemPath(const Url& url);

} // namespace platform
