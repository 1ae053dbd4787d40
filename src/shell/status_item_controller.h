#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/hotkey_center.h"
#include "platform/notification_center.h"
#include "platform/ui/menu.h"
#include "platform/ui/panel.h"
#include "platform/ui/status_bar.h"

namespace model {
class MenuStore;
}

namespace shell {

class AppleMenuAnchorWindow;
class AppleMenuOverlayController;

// The hub of the running program: it owns the status menu (hung on the status item) and the
// overlay menu (popped up over the logo), rebuilds whichever is about to open from the store,
// shows the status item while its preference is on, wires the global hot keys to the store,
// starts the file-shortcut prescan and drops the file shortcuts of volumes that go. Made once at
// launch and kept for the run. Main thread.
class StatusItemController : public platform::MenuDelegate,
                             public std::enable_shared_from_this<StatusItemController> {
public:
    // Registers the hot keys, makes both menus, places the overlay panels and shows the status
    // item when its preference is on.
    static std::shared_ptr<StatusItemController> make(model::MenuStore& store);

    model::MenuStore& store;
    const std::shared_ptr<platform::Menu> menu;
    std::shared_ptr<platform::StatusItem> statusItem;
    // The keyboard-layout task: set once at creation, never cancelled.
    std::shared_ptr<void> layoutChanges;
    // Present exactly while statusItem is.
    std::unique_ptr<platform::StatusItem::Observation> visibilityObservation;
    // Of the workspace's volume changes.
    platform::NotificationCenter::Observation volumeChanges;
    const std::shared_ptr<platform::Menu> overlayMenu;
    std::shared_ptr<AppleMenuOverlayController> appleMenuOverlay;

    // Rebuilds the menu about to open, unless it is the overlay menu and was built ahead for
    // this opening (prebuildOverlayMenu).
    void menuNeedsUpdate(platform::Menu& menu) override;
    void menuDidClose(platform::Menu& menu) override;

    void installHotkeys();
    // What a global hot key does: a file is opened (never revealed), an item performed as a
    // choice in the menu would; an item that is gone does nothing.
    static void performHotkey(const model::HotkeyCenter::Target& target, model::MenuStore& store);
    // Fills the menu with the store's whole current tree for the keys held now, then the footer.
    void rebuildMenu(platform::Menu& menu);
    // Pops the overlay menu up with its top-left corner at the screen point; returns once it has
    // closed.
    void popUpOverlayMenu(double x, double y);
    // The pointer came over a logo box, so a press may follow: the overlay menu is built now and
    // made ready to show, unless rows built ahead are still current. Its next opening shows
    // these rows when it comes within prebuiltMenuLife of the build, for the same keys held, and
    // nothing the build read has changed since; otherwise it builds again.
    void prebuildOverlayMenu();
    static constexpr std::chrono::milliseconds prebuiltMenuLife{2000};
    // Makes or removes the status item as the preference says.
    void updateStatusItem();
    // The user took the status item out of the bar (or it came back): the preference follows.
    static void syncShowsStatusItem(platform::ValueChange<bool> change);
    void rescanFileHotkeys();
    // The appearance of the status item's button; none without one.
    std::optional<platform::Appearance> statusItemAppearance() const;

private:
    struct Prebuilt;

    // The overlay menu's anchor, kept hidden between its pop-ups so that a press makes no window.
    std::shared_ptr<AppleMenuAnchorWindow> overlayAnchor;
    // The overlay menu built ahead, until an opening takes it.
    std::shared_ptr<Prebuilt> prebuilt;
    bool overlayMenuIsOpen = false;

    void rebuildMenu(platform::Menu& menu, std::uint64_t heldModifiers);
    // Whether the overlay menu holds rows built ahead that an opening now may show.
    bool prebuiltIsCurrent(std::uint64_t heldModifiers) const;
    // Whether this opening may show the rows built ahead; they serve one opening at most.
    bool takePrebuilt();

    explicit StatusItemController(model::MenuStore& store);
    void start();
    void trackShowsStatusItem();
    void trackHotkeyPrescanDepth();
    // One-shot tracking of what read() reads: after a change, a main-queue task arms it again,
    // then acts, while the controller lives.
    void track(void (*read)(), void (StatusItemController::*act)());
};

} // namespace shell
