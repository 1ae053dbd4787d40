/*
 * Works out the program's folders from environment variables, the password database and the path
 * of the running executable. Nothing is cached, so a changed variable takes effect at the next
 * call.
 */
#include "platform/linux/linux_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::linux_desktop {

std::filesystem::path homeFolder() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path configFolder() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else
        base = homeFolder() / ".config";
    return base / "pomodeck-revela";
}

std::filesystem::path installTreeFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // Drops the file name, then its folder: /opt/app/bin/tool gives /opt/app. An unreadable link
    // gives an empty path above.
    return executable.parent_path().parent_path();
}

std::filesystem::path resourcesFolder() {
    if (const char* resources = std::getenv("REVELA_RESOURCES"); resources && *resources)
        return resources;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // Folds bin/.. away by text alone, without looking at the disk.
    return (executable.parent_path() / ".." / "share" / "pomodeck-revela").lexically_normal();
}

} // namespace platform::linux_desktop
