#pragma once

#include <optional>
#include <vector>

#include "menu/dynamic_entry.h"
#include "platform/desktop/running_applications.h"

// The lists of the running system that dynamic submenus show: running applications, mounted
// volumes, the network volumes among them and the IPv4 addresses. Main thread only; each
// answers an empty list when the system gives none.
namespace menu {

// The entry of one running application; none when it has no name.
std::optional<DynamicEntry>
runningApplicationEntry(const platform::RunningApplication& application);
// The regular applications, by title in the Finder's order (equal titles keep the workspace's).
std::vector<DynamicEntry> runningApplicationEntries();
// The visible mounted volumes in the system's order.
std::vector<DynamicEntry> mountedVolumeEntries();
// The mounted volumes that are known not to be local.
std::vector<DynamicEntry> serverVolumeEntries();
// One row per IPv4 address of an interface that is up and not the loopback.
std::vector<DynamicEntry> ipAddressEntries();

} // namespace menu
