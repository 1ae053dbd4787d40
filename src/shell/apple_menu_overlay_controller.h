#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/ui/panel.h"
#include "shell/apple_menu_overlay_window.h"

namespace shell {

// Keeps one overlay panel over the Apple-menu title of every menu bar now shown, while either
// overlay preference is on. It re-syncs on screen, Space and application changes, on pointer
// movement in the top band of a screen, on preference changes and on a heartbeat that runs
// fast for a while after any change.
class AppleMenuOverlayController : public std::enable_shared_from_this<AppleMenuOverlayController> {
public:
    using ShowMenu = std::function<void(platform::Point)>;
    using MenuBarAppearance = std::function<std::optional<platform::Appearance>()>;

    // The panels are placed before it returns.
    static std::shared_ptr<AppleMenuOverlayController> make(ShowMenu showMenu,
                                                            MenuBarAppearance menuBarAppearance);

    const ShowMenu showMenu;
    const MenuBarAppearance menuBarAppearance;
    // The pointer came over a logo box: its menu may be made ready now.
    std::function<void()> prepareMenu = [] {};
    std::vector<std::shared_ptr<AppleMenuOverlayWindow>> windows;
    std::vector<std::shared_ptr<platform::NotificationCenter::Observation>> observations;
    std::shared_ptr<void> pointerMonitor;
    bool pointerWasNearMenuBar = false;
    std::unique_ptr<platform::Timer> heartbeat;
    bool heartbeatIsActive = false;
    platform::SteadyTime lastChange;

    static constexpr double pointerBandHeight = 40;

    bool rebuildOverlays();
    // The overlay menu has closed: the pressed logo's highlight goes.
    void menuDidClose();
    void setHeartbeat(bool fast);
    void heartbeatTick();
    void pointerMoved();
    bool isPointerNearMenuBar() const;

private:
    AppleMenuOverlayController(ShowMenu showMenu, MenuBarAppearance menuBarAppearance);
    void start();
    void observeNotification(const std::string& name, platform::NotificationCenter& center);
    static void environmentChanged(const std::weak_ptr<AppleMenuOverlayController>& weak);
    void trackOverlayPreferences();
    void overlayPreferencesChanged();
};

} // namespace shell
