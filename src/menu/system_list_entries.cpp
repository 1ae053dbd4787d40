/*
 * Turns what the platform reports about applications, volumes and network interfaces into
 * DynamicEntry rows. Each list asks the system anew on every call and skips what it cannot
 * describe. The server list is the mounted-volume list with entries removed, so a change to
 * mountedVolumeEntries shows in both. Title and sortName are set together throughout and must stay
 * the same text.
 */
#include "menu/system_list_entries.h"

#include <algorithm>

#include "platform/files/file_system_path.h"
#include "platform/files/volumes.h"
#include "platform/network/network_interfaces.h"
#include "platform/text/collation.h"
#include "platform/text/text.h"

namespace menu {

namespace {
constexpr int ipv4Family = 2;
} // namespace

std::optional<DynamicEntry>
runningApplicationEntry(const platform::RunningApplication& application) {
    if (!application.localizedName)
        return std::nullopt;
    DynamicEntry entry;
    // The bundle identifier does not change between launches, so it is preferred. A process
    // without one is named by its number, as in "pid:412", which lasts only while it runs.
    entry.id = application.bundleIdentifier
                   ? *application.bundleIdentifier
                   : "pid:" + std::to_string(application.processIdentifier);
    entry.title = entry.sortName = *application.localizedName;
    entry.url = application.bundleURL;
    entry.fileURL = application.bundleURL;
    entry.processIdentifier = application.processIdentifier;
    return entry;
}

std::vector<DynamicEntry> runningApplicationEntries() {
    std::vector<DynamicEntry> entries;
    for (auto& application : platform::runningApplications().runningApplications()) {
        if (application.activationPolicy != platform::ActivationPolicy::regular)
            continue;
        if (auto entry = runningApplicationEntry(application))
            entries.push_back(std::move(*entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DynamicEntry& a, const DynamicEntry& b) {
                         return platform::text::localizedStandardCompare(a.title, b.title) ==
                                platform::text::Ordering::ascending;
                     });
    return entries;
}

std::vector<DynamicEntry> mountedVolumeEntries() {
    auto& volumes = platform::volumes();
    auto urls = volumes.mountedVolumeURLs();
    if (!urls)
        return {};
    std::vector<DynamicEntry> entries;
    for (auto& url : *urls) {
        DynamicEntry entry;
        // Only a file URL can be turned into a file system path; other URLs fall back to their
        // path text, and get no fileURL below.
        entry.id = url.isFileURL() ? platform::fileSystemPath(url) : url.path();
        entry.title = entry.sortName = url.isFileURL()
                                           ? platform::text::lossyUtf8(url.lastPathComponent())
                                           : url.lastPathComponent();
        entry.url = url;
        if (url.isFileURL())
            entry.fileURL = url;
        entry.isDirectory = true;
        // The answer has two layers: whether the question succeeded, and whether the volume has a
        // localized name. If either is missing, the last path component set above stays as the
        // title.
        if (auto name = volumes.volumeLocalizedName(url); name && *name)
            entry.title = entry.sortName = **name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DynamicEntry> serverVolumeEntries() {
    auto entries = mountedVolumeEntries();
    std::erase_if(entries, [](const DynamicEntry& entry) {
        if (!entry.url)
            return true;
        auto local = platform::volumes().volumeIsLocal(*entry.url);
        // Kept only when the question succeeded, gave a value, and that value is false. A volume
        // whose locality is unknown is therefore left out, not shown as a server.
        return !(local && *local && !**local);
    });
    return entries;
}

std::vector<DynamicEntry> ipAddressEntries() {
    auto list = platform::networkInterfaces().interfaceAddresses();
    if (!list)
        return {};
    std::vector<DynamicEntry> entries;
    for (auto& element : *list) {
        if ((element.flags & platform::interface_flag::up) == 0 ||
            (element.flags & platform::interface_flag::loopback) != 0)
            continue;
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!element.address || element.address->family != ipv4Family)
            continue;
        auto address = platform::numericHost(*element.address);
        if (!address)
            continue;
        DynamicEntry entry;
        // The address is part of the id because one interface can have several: two on en0 give
        // two rows with different ids.
        entry.id = element.name + ":" + *address;
        entry.title = entry.sortName = element.name + ": " + *address;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace menu
