#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/url.h"

namespace platform {

// The file-system path of a file URL as raw bytes: escapes are decoded whatever bytes they
// give, so a name that is not UTF-8 comes back as it is on disk (Url::path() keeps such a path
// encoded). A trailing "/" other than the root's is dropped. Empty for other URLs.
std::string fileSystemPath(const Url& url);

// The still encoded path of a file URL: after the scheme and the host, before a query.
std::string_view encodedFilePath(const Url& url);

// Decodes "%XX" escapes into whatever bytes they give; any other text stays as it is.
std::string percentDecodedBytes(std::string_view text);
// The next decoded byte of such text at i, moving i past it.
unsigned char nextPercentDecodedByte(std::string_view text, std::size_t& i);

} // namespace platform
