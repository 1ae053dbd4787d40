#include "system/read_only_volume.h"

#include "platform/files/file_system_path.h"
#include "platform/files/volumes.h"

namespace bridges {

std::optional<bool> isOnReadOnlyVolume(const platform::Url& url) {
    // The path's raw bytes: a name that is not UTF-8 stays percent-coded in url.path().
    auto answer = platform::volumes().isReadOnly(platform::fileSystemPath(url));
    if (!answer)
        return false;
    return *answer;
}

} // namespace bridges
