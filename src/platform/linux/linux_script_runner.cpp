/*
 * Recognises a few fixed scripts by their text and hands back an object that does the matching
 * work on this desktop. Nothing is interpreted: scriptWithSource only compares the source, and the
 * work or the failure comes when the returned script is executed. An empty result from execute
 * means success.
 */
#include "platform/linux/linux_script_runner.h"

#include <array>

#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/desktop_entry_panes.h"

namespace platform::linux_desktop {

namespace {

// Sources are compared character for character, so one changed space here or in the sender's text
// makes a script unknown.
constexpr std::string_view lockScreenScript =
    R"(tell application "System Events" to key code 12 using {command down, control down})";
constexpr std::string_view forceQuitScript =
    R"(tell application "System Events" to key code 53 using {command down, option down})";
constexpr std::string_view dockPrefix =
    "tell application \"System Events\" to tell dock preferences\n    ";
constexpr std::string_view dockSuffix = "\nend tell";
constexpr std::array<std::string_view, 5> dockStatements{
    "set autohide to not autohide", "set magnification to not magnification",
    "set screen edge to left",      "set screen edge to bottom",
    "set screen edge to right",
};

// The error number of a script whose target does not exist.
constexpr std::int64_t noSuchObject = -1728;

bool isDockScript(std::string_view source) {
    // The length check guarantees that the subtraction below cannot wrap around.
    if (!source.starts_with(dockPrefix) || !source.ends_with(dockSuffix) ||
        source.size() < dockPrefix.size() + dockSuffix.size())
        return false;
    auto statement =
        source.substr(dockPrefix.size(), source.size() - dockPrefix.size() - dockSuffix.size());
    // A Dock script with any other statement is not matched, so scriptWithSource gives null for it
    // instead of a script that fails.
    for (auto known : dockStatements)
        if (statement == known)
            return true;
    return false;
}

class FailingScript : public Script {
public:
    explicit FailingScript(std::string message) : message_(std::move(message)) {}
    std::optional<ScriptErrorInfo> execute() override {
        return ScriptErrorInfo{noSuchObject, message_};
    }

private:
    std::string message_;
};

// The Force Quit window's counterpart: the desktop's task manager.
class TaskManagerScript : public Script {
public:
    std::optional<ScriptErrorInfo> execute() override {
        // The task manager is looked up at execution, not when the script is made.
        auto found = findCounterpart(SystemPlace::taskManager, xdgApplicationFolders(),
                                     xdgCurrentDesktops());
        if (!found)
            return ScriptErrorInfo{noSuchObject, "This desktop has no task manager."};
        if (auto failure = launchCounterpart(*found))
            return ScriptErrorInfo{noSuchObject, *failure};
        return std::nullopt;
    }
};

class LockSessionScript : public Script {
public:
    explicit LockSessionScript(BusConnector connect) : connect_(std::move(connect)) {}
    std::optional<ScriptErrorInfo> execute() override {
        // The bus is reached only here, and the caller waits for logind's answer.
        auto answer = callLogindManager(connect_(), "LockSession", {QString("auto")}, -1);
        if (answer.code == 0)
            return std::nullopt;
        // The message stays unset, not empty, when the service gave none.
        ScriptErrorInfo info{answer.code, std::nullopt};
        if (!answer.message.isEmpty())
            info.message = answer.message.toStdString();
        return info;
    }

private:
    BusConnector connect_;
};

} // namespace

LinuxScriptRunner::LinuxScriptRunner(BusConnector connect) : connect_(std::move(connect)) {}

std::unique_ptr<Script> LinuxScriptRunner::scriptWithSource(std::string_view source) {
    // The script gets its own copy of the connector, so it may outlive the runner.
    if (source == lockScreenScript)
        return std::make_unique<LockSessionScript>(connect_);
    if (source == forceQuitScript)
        return std::make_unique<TaskManagerScript>();
    if (isDockScript(source))
        return std::make_unique<FailingScript>("There is no Dock on this system.");
    return nullptr;
}

} // namespace platform::linux_desktop
