#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/event.h"
#include "platform/ui/image.h"

namespace platform {

class ActionTarget;
class Menu;
class MenuRow;

// The program as an application of the desktop: its activation, its end, its main menu and the
// input it is handling. Main thread.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Brings the program forward, so that its next window shows in front and takes the keys.
    virtual void activate() = 0;
    // Whether one of the program's windows is the active one.
    virtual bool isActive() const = 0;
    // Ends the program after the current event.
    virtual void terminate() = 0;
    virtual std::int32_t processIdentifier() const = 0;
    // The modifier keys held at this moment (event_modifier bits).
    virtual std::uint64_t modifierFlags() const = 0;
    // The program's own icon; none when it has none.
    virtual std::optional<Image> applicationIconImage() = 0;

    // The event being handled: the click or key that chose a menu row, while its action runs.
    // None at other times; a global hot key is no event of the program's.
    const std::optional<Event>& currentEvent() const { return currentEvent_; }
    // Makes an event the current one for the scope's lifetime.
    class CurrentEventScope {
    public:
        CurrentEventScope(Application& application, Event event);
        ~CurrentEventScope();
        CurrentEventScope(const CurrentEventScope&) = delete;
        CurrentEventScope& operator=(const CurrentEventScope&) = delete;

    private:
        Application& application_;
        std::optional<Event> previous_;
    };

    // The menus of the program's menu bar, made at start-up.
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<Menu> menu);
    // Sends the action to the target with the sender; false when there is no target or it does
    // not answer the action.
    bool sendAction(std::string_view action, const std::shared_ptr<ActionTarget>& target,
                    MenuRow* sender);

private:
    std::optional<Event> currentEvent_;
    std::shared_ptr<Menu> mainMenu_;
};

Application& application();

} // namespace platform
