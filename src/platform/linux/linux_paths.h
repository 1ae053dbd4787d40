#pragma once

#include <filesystem>

namespace platform::linux_desktop {

// $XDG_CONFIG_HOME/pomodeck-revela, or ~/.config/pomodeck-revela when that is unset or not
// absolute.
std::filesystem::path configFolder();
// $XDG_CACHE_HOME/pomodeck-revela, or ~/.cache/pomodeck-revela when that is unset or not
// absolute.
std::filesystem::path cacheFolder();
// $HOME, or the password database's entry for the user when it is unset.
std::filesystem::path homeFolder();
// $REVELA_RESOURCES when set, else share/pomodeck-revela beside the executable's bin folder.
std::filesystem::path resourcesFolder();
// The install tree: the folder that holds the executable's bin folder.
std::filesystem::path installTreeFolder();

} // namespace platform::linux_desktop
