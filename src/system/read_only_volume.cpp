#include "system/read_only_volume.h"

#include "platform/files/volumes.h"

namespace bridges {

std::optional<bool> isOnReadOnlyVolume(const platform::Url& url) {
    auto answer = platform::volumes().isReadOnly(url.path());
    if (!answer)
        return false;
    return *answer;
}

} // namespace bridges
