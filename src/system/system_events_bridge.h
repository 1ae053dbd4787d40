#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bridges {

// Scripts run through System Events: the Dock's settings, and the keystroke scripts the menu
// actions bring.
struct SystemEventsBridge {
    enum class ScreenEdge { left, bottom, right };

    // What to change in the Dock's preferences.
    struct DockCommand {
        enum class Case { toggleHiding, toggleMagnification, setScreenEdge };
        Case kind = Case::toggleHiding;
        ScreenEdge edge = ScreenEdge::bottom; // of setScreenEdge

        static DockCommand toggleHiding() { return {Case::toggleHiding}; }
        static DockCommand toggleMagnification() { return {Case::toggleMagnification}; }
        static DockCommand setScreenEdge(ScreenEdge edge) { return {Case::setScreenEdge, edge}; }
    };

    struct Failure {
        enum class Case { scriptError, notPermitted };
        Case kind = Case::scriptError;
        std::string message; // of scriptError

        static Failure scriptError(std::string message) {
            return {Case::scriptError, std::move(message)};
        }
        static Failure notPermitted() { return {Case::notPermitted, {}}; }
        // scriptError("the message") or notPermitted, as the log records it.
        std::string description() const;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // Compiles and runs the source synchronously: none on success. Main thread.
    static std::optional<Failure> runScript(std::string_view source);
    static std::optional<Failure> runDockCommand(DockCommand command);
    // The script that carries the Dock command out.
    static std::string dockScript(DockCommand command);
};

} // namespace bridges
