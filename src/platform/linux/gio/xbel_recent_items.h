#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/files/metadata_query.h"

namespace platform::linux_desktop {

// What reading a recently-used list (the XBEL file that GTK and KDE applications write) needs
// besides its bytes.
struct RecentlyUsedContext {
    // When the read began: a date after it counts as none (GLib fills in the reading time for a
    // date the file leaves out).
    WallTime readStart;
    std::vector<DesktopEntry> entries;
    // Whether a path lies on a volume of this computer; asked before exists, so that no file on
    // a network share is ever looked at.
    std::function<bool(const std::string& path)> isLocal;
    std::function<bool(const std::string& path)> exists;
    // A recorded program as the entries' executables are written (see resolveProgram).
    std::function<std::string(const std::string& program)> resolveProgram;
};

struct RecentlyUsedReading {
    // False when GLib refuses the file; the failure then says why.
    bool accepted = false;
    std::string failure;
    // One item per counted file and one per application recorded on them that matches a
    // desktop entry, with the metadata index's path, content type and last-used date.
    std::vector<MetadataItem> items;
};

// Reads the list with GLib's GBookmarkFile. A bookmark counts when it is a file URI of this
// host, not private, on a local volume, and its file exists. Its last-used date is the latest
// of its modified and visited dates and its applications' stamps.
RecentlyUsedReading readRecentlyUsed(std::string_view data, const RecentlyUsedContext& context);

// The content type the index gives a MIME type: folders and applications get their own.
std::string recentContentType(std::string_view mimeType);

} // namespace platform::linux_desktop
