/*
 * Works out the program's folders from environment variables, the password database and the
 * running executable's location, afresh on each call. The config and cache folders share one
 * helper that falls back to the home folder. Nothing here creates a folder or checks that it
 * exists.
 */
#include "platform/linux/linux_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::linux_desktop {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

namespace {

// The program's folder in a base folder of the XDG variable, or of the fallback in the home.
std::filesystem::path xdgFolder(const char* variable, const char* fallback) {
    std::filesystem::path base;
    // A relative value counts as unset, as the XDG base directory specification asks.
    if (const char* value = std::getenv(variable); value && *value == '/')
        base = value;
    else
        base = homeFolder() / fallback;
    return base / "pomodeck-revela";
}

} // namespace

std::filesystem::path configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path cacheFolder() {
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path installTreeFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // For /opt/app/bin/program the first parent_path gives /opt/app/bin, the second /opt/app.
    return executable.parent_path().parent_path();
}

std::filesystem::path resourcesFolder() {
    if (const char* resources = std::getenv("REVELA_RESOURCES"); resources && *resources)
        return resources;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Callers must expect an empty path when the link cannot be read.
    if (error)
        return {};
    return (executable.parent_path() / ".." / "share" / "pomodeck-revela").lexically_normal();
}

} // namespace platform::linux_desktop
