#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/running_applications.h"
#include "platform/ui/event.h"
#include "platform/ui/image.h"

namespace platform {

class ActionTarget;
class Menu;
class MenuRow;

// Posted on the default notification centre: a window of the program was shown, hidden,
// minimised or restored; a window is about to close; the program became the active one.
inline const std::string windowDidUpdateNotification = "NSWindowDidUpdateNotification";
inline const std::string windowWillCloseNotification = "NSWindowWillCloseNotification";
inline const std::string applicationDidBecomeActiveNotification =
    "NSApplicationDidBecomeActiveNotification";

// What the application tells of one of its windows.
struct WindowState {
    // window_style bits (window.h).
    std::uint64_t styleMask = 0;
    bool isVisible = false;
    bool isMiniaturized = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Hears of the program's launch and of its being opened again. The application holds its
// delegate weakly.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    // The running program was opened again (another launch, the application launcher). True
    // when the delegate handled it; otherwise the application only comes forward.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) {
        (void)hasVisibleWindows;
        return false;
    }
};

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

    // The program's windows, panels and menus included, in the system's order.
    virtual std::vector<WindowState> windows() const = 0;
    // Whether the user hid the program (its windows are out of sight until it is unhidden).
    virtual bool isHidden() const = 0;
    // Regular: a Dock icon and a menu bar of the program's own; accessory: neither.
    ActivationPolicy activationPolicy() const { return activationPolicy_; }
    // False when the system refuses the policy.
    virtual bool setActivationPolicy(ActivationPolicy policy);
    // The system's own About panel: the program's name, icon and version.
    virtual void orderFrontStandardAboutPanel() = 0;

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Launching has finished: tells the delegate. The program's main() calls it once, before it
    // runs the main queue.
    void finishLaunching();
    // The program was opened again: the delegate handles it, or else the program comes forward.
    void reopen();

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
    std::weak_ptr<ApplicationDelegate> delegate_;
    ActivationPolicy activationPolicy_ = ActivationPolicy::regular;
};

Application& application();

} // namespace platform
