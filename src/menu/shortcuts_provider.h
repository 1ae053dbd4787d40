#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "menu/shortcuts_library.h"
#include "platform/session/process.h"

namespace menu {

inline constexpr std::string_view shortcutsToolPath = "/usr/bin/shortcuts";

// Lists the Shortcuts library and runs shortcuts through the Shortcuts command-line tool. The
// tool's path is a field so that tests can run a stand-in. The runs block: call them off the
// main thread.
struct ShortcutsProvider {
    struct Failure {
        enum class Case { failed, notInstalled, timedOut };
        Case kind = Case::failed;
        std::string message; // of failed

        static Failure failed(std::string message) { return {Case::failed, std::move(message)}; }
        static Failure notInstalled() { return {Case::notInstalled, {}}; }
        static Failure timedOut() { return {Case::timedOut, {}}; }
        std::string description() const;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    using Duration = std::chrono::steady_clock::duration;
    // One run of the tool with these arguments, as the listing uses it.
    using ToolRun =
        std::function<std::expected<std::string, Failure>(const std::vector<std::string>&)>;

    std::string toolPath{shortcutsToolPath};

    // One run of the tool: its standard output when it exits with status 0 (empty when not
    // captured), else the failure.
    std::expected<std::string, Failure> runTool(const std::vector<std::string>& arguments,
                                                bool capture,
                                                std::optional<Duration> timeout) const;
    // The whole library; a failure of its first listing becomes the library's failure text.
    ShortcutsLibrary listLibrary() const;
    // Runs one shortcut, with no time limit.
    std::expected<void, Failure> runShortcut(const std::string& identifier) const;

    // The listing's steps over any way of running the tool.
    static ShortcutsLibrary listLibraryWith(const ToolRun& run);
    // "Name (UUID)" gives (identifier, name); anything else none.
    static std::optional<std::pair<std::string, std::string>>
    parseShortcutLine(std::string_view line);
    static std::string toolFailureMessage(std::string_view standardError, int status);
    // The watchdog of a run: the tool's process group is asked to end at the timeout and killed
    // a second later if it is still alive. It is the run's own and ends with it.
    static platform::ProcessWatchdog scheduleTermination(Duration timeout);
};

} // namespace menu
