#pragma once

#include <optional>

#include "platform/text/url.h"

namespace bridges {

// Whether the file URL lies on a read-only volume: false when that cannot be read, none when
// the volume does not say. Callers take only true as read-only.
std::optional<bool> isOnReadOnlyVolume(const platform::Url& url);

} // namespace bridges
