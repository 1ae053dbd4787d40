#pragma once

#include <functional>

// Runs the work on a thread of its own that cannot override file permissions (tests run as root
// on the build machines), so that a folder without read permission really cannot be read.
void runWithoutFilePermissionOverride(const std::function<void()>& work);
