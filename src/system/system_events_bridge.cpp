/*
 * Runs AppleScript source and reports how it went as an optional Failure. Dock commands take the
 * same path: the command is first turned into a short script for System Events, which is then
 * compiled and executed like any other source.
 */
#include "system/system_events_bridge.h"

#include "platform/session/login_window.h"
#include "platform/session/script_runner.h"
#include "platform/system.h"

namespace bridges {

std::string SystemEventsBridge::Failure::description() const {
    if (kind == Case::notPermitted)
        return "notPermitted";
    return "scriptError(\"" + message + "\")";
}

std::optional<SystemEventsBridge::Failure> SystemEventsBridge::runScript(std::string_view source) {
    auto script = platform::facility<platform::ScriptRunner>().scriptWithSource(source);
    if (!script)
        return Failure::scriptError("could not compile script");
    auto error = script->execute();
    if (!error)
        return std::nullopt;
    // The permission error is tested before the message, since it usually needs its own case even
    // when the script error also carries text.
    if (error->number == platform::event_error::notPermitted)
        return Failure::notPermitted();
    if (error->message)
        return Failure::scriptError(*error->message);
    // With neither a message nor a number this reads "unknown error 0".
    return Failure::scriptError("unknown error " + std::to_string(error->number.value_or(0)));
}

std::optional<SystemEventsBridge::Failure> SystemEventsBridge::runDockCommand(DockCommand command) {
    return runScript(dockScript(command));
}

// The toggles negate the setting inside the script, so the current value need not be read here
// first.
std::string SystemEventsBridge::dockScript(DockCommand command) {
    std::string statement;
    switch (command.kind) {
    case DockCommand::Case::toggleHiding:
        statement = "set autohide to not autohide";
        break;
    case DockCommand::Case::toggleMagnification:
        statement = "set magnification to not magnification";
        break;
    case DockCommand::Case::setScreenEdge:
        statement = command.edge == ScreenEdge::left     ? "set screen edge to left"
                    : command.edge == ScreenEdge::bottom ? "set screen edge to bottom"
                                                         : "set screen edge to right";
        break;
    }
    return "tell application \"System Events\" to tell dock preferences\n    " + statement +
           "\nend tell";
}

} // namespace bridges
