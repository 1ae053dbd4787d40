#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop_entries.h"
#include "platform/files/metadata_query.h"
#include "platform/main_queue.h"

namespace platform::linux_desktop {

// The metadata index of a Linux desktop: the recently-used list that GTK and KDE applications
// write ($XDG_DATA_HOME/recently-used.xbel), read in the background. The program never writes
// it. The file is read again only when it changed; the queries started meanwhile share one
// read, but a new query never waits for a read older than the bound below.
class XbelMetadataIndex : public MetadataIndex {
public:
    // A read still running this long after its start is no longer waited for.
    static constexpr auto readBound = std::chrono::seconds(10);
    // A bigger file gives no records.
    static constexpr std::size_t maximumFileSize = 16 << 20;

    // The list's file (empty: the one of $XDG_DATA_HOME at each read), the entries that
    // applications are matched to, and the mount table that tells local volumes.
    XbelMetadataIndex(std::filesystem::path file, DesktopEntries& entries,
                      std::string mountInfoPath = "/proc/self/mountinfo",
                      Duration bound = readBound);
    ~XbelMetadataIndex() override;

    std::shared_ptr<MetadataQuery> makeQuery() override;

    // The reads started, and the times a file's contents were parsed, for tests.
    int readsStarted() const;
    int filesParsed() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel.
std::filesystem::path recentlyUsedFile();

} // namespace platform::linux_desktop
