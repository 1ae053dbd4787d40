/*
 * Keeps two menus filled from one store: the status item's menu and the overlay menu popped up
 * over the logo. A menu about to open arrives in menuNeedsUpdate, which rebuilds it unless the
 * overlay menu was built ahead and its rows are still current. Preferences reach the status item
 * through one-shot tracking that is armed again after a change, and the item's own visibility
 * flows back into the preference. Work caused by notifications and tracked changes is posted to
 * the main queue, and the closures given to the overlay and the tracking hold the controller
 * weakly.
 */
#include "shell/status_item_controller.h"

#include "menu/file_hotkeys.h"
#include "menu/menu_actions.h"
#include "menu/menu_builder.h"
#include "menu/menu_icons.h"
#include "menu/recent_items_cache.h"
#include "menu/shortcuts_cache.h"
#include "model/keyboard_layout.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/clock.h"
#include "platform/desktop/workspace.h"
#include "platform/files/volumes.h"
#include "platform/input/event_modifiers.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/observation.h"
#include "platform/ui/application.h"
#include "platform/ui/image_files.h"
#include "shell/apple_menu_anchor_window.h"
#include "shell/apple_menu_overlay_controller.h"
#include "shell/long_lived_tasks.h"

namespace shell {

namespace modifier = platform::event_modifier;
using model::HotkeyCenter;
using model::Preferences;

namespace {
// The keys that change what a build makes.
constexpr std::uint64_t buildModifiers = modifier::command | modifier::option;
} // namespace

// The record of one build ahead. The rows themselves sit in overlayMenu; this says under which
// conditions they may still be shown, and dropping it makes the next opening build again.
struct StatusItemController::Prebuilt {
    platform::SteadyTime builtAt;
    std::uint64_t heldModifiers = 0;
    bool changed = false;
    std::shared_ptr<void> tracking;
};

StatusItemController::StatusItemController(model::MenuStore& store)
    : store(store), menu(platform::Menu::make("Pomodeck Revela")),
      overlayMenu(platform::Menu::make("Pomodeck Revela")) {}

std::shared_ptr<StatusItemController> StatusItemController::make(model::MenuStore& store) {
    std::shared_ptr<StatusItemController> controller(new StatusItemController(store));
    // Kept out of the constructor because weak_from_this() gives an empty pointer until a
    // shared_ptr owns the object.
    controller->start();
    return controller;
}

void StatusItemController::start() {
    for (auto* each : {menu.get(), overlayMenu.get()}) {
        each->setAutoenablesItems(false);
        each->setDelegate(weak_from_this());
    }
    installHotkeys();
    // The controller owns the overlay, so a strong pointer in the overlay's closures would make a
    // cycle and neither would be freed.
    std::weak_ptr<StatusItemController> weak = weak_from_this();
    appleMenuOverlay = AppleMenuOverlayController::make(
        [weak](platform::Point point) {
            if (auto self = weak.lock())
                self->popUpOverlayMenu(point.x, point.y);
        },
        [weak]() -> std::optional<platform::Appearance> {
            if (auto self = weak.lock())
                return self->statusItemAppearance();
            return std::nullopt;
        });
    appleMenuOverlay->prepareMenu = [weak] {
        if (auto self = weak.lock())
            self->prebuildOverlayMenu();
    };
    trackShowsStatusItem();
    trackHotkeyPrescanDepth();
    // A file shortcut of a volume that went would keep its key from every other program.
    volumeChanges =
        platform::workspaceNotificationCenter().observe(platform::volumesDidChangeNotification, [] {
            platform::mainQueue().post([] { menu::FileHotkeys::shared().dropMissingFiles(); });
        });
    // Tracking acts only after a change, so the state at launch is applied here by hand.
    updateStatusItem();
    rescanFileHotkeys();
}

void StatusItemController::installHotkeys() {
    auto& center = HotkeyCenter::shared();
    // The trigger and the layout task hold the store, which lives for the run, not the
    // controller.
    auto* held = &store;
    center.onTrigger = [held](HotkeyCenter::Target target) { performHotkey(target, *held); };
    center.menuItems = store.items();
    center.reload();
    auto observation = std::make_shared<platform::NotificationCenter::Observation>(
        platform::notificationCenter().observe(model::keyboardLayoutChangedName, [held] {
            // The items are read when the task runs, not when the notification comes, so the
            // reload works with the store's latest tree.
            platform::mainQueue().post([held] {
                auto& hotkeys = HotkeyCenter::shared();
                hotkeys.menuItems = held->items();
                hotkeys.reload();
            });
        }));
    layoutChanges = observation;
    keepForTheRun(observation);
}

void StatusItemController::performHotkey(const HotkeyCenter::Target& target,
                                         model::MenuStore& store) {
    if (auto* url = target.fileURL()) {
        platform::workspace().openURL(*url);
        return;
    }
    // The identifier is looked up at the press, so an item edited since its key was registered is
    // performed as it is now.
    if (auto* id = target.itemID())
        if (auto* item = store.findItem(*id))
            menu::performMenuItem(*item);
}

void StatusItemController::menuNeedsUpdate(platform::Menu& opening) {
    // The menu is compared first, so opening the status menu does not use up the rows built ahead
    // for the overlay menu.
    if (&opening == overlayMenu.get() && takePrebuilt())
        return;
    rebuildMenu(opening);
}

bool StatusItemController::prebuiltIsCurrent(std::uint64_t heldModifiers) const {
    // With Option held at the build, an opening 1500 ms later with Option and Shift is current,
    // since Shift is masked out; one after 2001 ms, or with Command added, is not. Exactly 2000 ms
    // still counts.
    return prebuilt && !prebuilt->changed &&
           platform::steadyNow() - prebuilt->builtAt <= prebuiltMenuLife &&
           (heldModifiers & buildModifiers) == prebuilt->heldModifiers;
}

bool StatusItemController::takePrebuilt() {
    bool current = prebuiltIsCurrent(platform::application().modifierFlags());
    // Dropped whatever the answer: current rows are used up by this opening, and stale ones are
    // about to be replaced by the rebuild.
    prebuilt.reset();
    return current;
}

void StatusItemController::prebuildOverlayMenu() {
    // A build begins by removing the rows, which must not happen to a menu on screen.
    if (overlayMenuIsOpen)
        return;
    // Read once, so that the check, the record and the build all go by the same keys.
    auto held = platform::application().modifierFlags();
    // The pointer passing over the logo again soon finds the menu ready.
    if (prebuiltIsCurrent(held))
        return;
    auto next = std::make_shared<Prebuilt>();
    next->builtAt = platform::steadyNow();
    next->heldModifiers = held & buildModifiers;
    // The record holds the tracking handle, so the callback refers back to it weakly; a late call
    // for a replaced record cannot mark the new one as changed.
    std::weak_ptr<Prebuilt> weak = next;
    // Anything the build read that changes before the opening makes the opening build again.
    next->tracking = platform::trackChanges([&] { rebuildMenu(*overlayMenu, held); },
                                            [weak] {
                                                if (auto built = weak.lock())
                                                    built->changed = true;
                                            });
    prebuilt = std::move(next);
    overlayMenu->prepareForPopUp();
}

void StatusItemController::menuDidClose(platform::Menu& closed) {
    menu::iconCache().empty();
    // Before a chosen row runs, so that an alert it shows does not find the logo still pressed.
    if (&closed == overlayMenu.get() && appleMenuOverlay)
        appleMenuOverlay->menuDidClose();
}

void StatusItemController::rebuildMenu(platform::Menu& target) {
    rebuildMenu(target, platform::application().modifierFlags());
}

// Command shapes the rows and Option the footer. A further key that changes the result must also
// join buildModifiers, or rows built ahead for other keys would be taken as current.
void StatusItemController::rebuildMenu(platform::Menu& target, std::uint64_t held) {
    auto& items = store.items();
    menu::RecentItemsCache::shared().prefetch(items);
    if (menu::containsShortcutsItem(items))
        menu::ShortcutsCache::shared().refreshIfStale();
    bool command = held & modifier::command;
    bool option = held & modifier::option;
    target.removeAllItems();
    target.setAutoenablesItems(false);
    for (auto& item : items) {
        // An item may yield no row; it is then skipped together with its alternate.
        auto row = menu::makeMenuItem(item, command);
        if (!row)
            continue;
        target.addItem(row);
        menu::addAlternate(target, *row, menu::alternateItem(item));
    }
    // Comes after the loop because the search for a Quit item needs the finished rows.
    menu::appendFooter(target, option, !menu::containsQuitItem(target));
}

void StatusItemController::popUpOverlayMenu(double x, double y) {
    // A window of one point serves as the anchor; it is made at the first pop-up, then moved only
    // when the point differs.
    platform::Rect frame{x, y, 1, 1};
    if (!overlayAnchor)
        overlayAnchor = AppleMenuAnchorWindow::make(frame);
    else if (overlayAnchor->frame() != frame)
        overlayAnchor->setFrame(frame, false);
    overlayAnchor->orderFrontRegardless();
    // The pop-up call returns once the menu has closed, so the flag is true for just that time and
    // holds off prebuildOverlayMenu.
    overlayMenuIsOpen = true;
    overlayMenu->popUpInView({0, 0}, *overlayAnchor->anchorView);
    overlayMenuIsOpen = false;
    overlayAnchor->orderOut();
}

void StatusItemController::updateStatusItem() {
    // Nothing happens when the item already matches the preference, so repeated calls do no harm.
    // When the user drags the item out, syncShowsStatusItem turns the preference off, the tracking
    // calls this again, and the item is released here.
    bool wanted = Preferences::shared().showsStatusItem();
    auto& bar = platform::systemStatusBar();
    if (wanted && !statusItem) {
        auto item = bar.statusItemWithLength(platform::status_item_length::square);
        if (auto* button = item->button()) {
            auto image = platform::imageNamed("StatusItem");
            if (image)
                image->setAccessibilityDescription("Pomodeck Revela");
            button->setImage(std::move(image));
        }
        item->setMenu(menu);
        item->setBehavior(platform::status_item_behavior::removalAllowed);
        // Visible before the observation starts, so making the item does not echo back.
        item->setVisible(true);
        statusItem = item;
        visibilityObservation = item->observeVisible(&StatusItemController::syncShowsStatusItem);
    } else if (!wanted && statusItem) {
        // The observation goes first, so removing the item does not echo back either.
        visibilityObservation.reset();
        bar.removeStatusItem(*statusItem);
        statusItem.reset();
    }
}

void StatusItemController::syncShowsStatusItem(platform::ValueChange<bool> change) {
    if (!change.newValue)
        return;
    platform::mainQueue().post([visible = *change.newValue] {
        auto& preferences = Preferences::shared();
        // Writing only a differing value ends the circle between the item's visibility and the
        // preference.
        if (preferences.showsStatusItem() != visible)
            preferences.setShowsStatusItem(visible);
    });
}

void StatusItemController::rescanFileHotkeys() {
    auto& preferences = Preferences::shared();
    menu::startFileHotkeyPrescan(store.items(),
                                 {preferences.hotkeyPrescanDepth(), preferences.showHiddenFiles()});
}

std::optional<platform::Appearance> StatusItemController::statusItemAppearance() const {
    if (statusItem)
        if (auto* button = statusItem->button())
            return button->effectiveAppearance();
    return std::nullopt;
}

void StatusItemController::trackShowsStatusItem() {
    // The value is thrown away on purpose: reading it inside the tracked function is what ties the
    // tracking to this preference.
    track([] { Preferences::shared().showsStatusItem(); }, &StatusItemController::updateStatusItem);
}

void StatusItemController::trackHotkeyPrescanDepth() {
    track([] { Preferences::shared().hotkeyPrescanDepth(); },
          &StatusItemController::rescanFileHotkeys);
}

void StatusItemController::track(void (*read)(), void (StatusItemController::*act)()) {
    std::weak_ptr<StatusItemController> weak = weak_from_this();
    // The change is told before the new value is stored; the task reads it.
    platform::withObservationTracking(read, [weak, read, act] {
        platform::mainQueue().post([weak, read, act] {
            if (auto self = weak.lock()) {
                // Armed before acting, so a change made by the action itself is noticed too. Two
                // changes before the task runs lead to one action, which reads the later value.
                self->track(read, act);
                (self.get()->*act)();
            }
        });
    });
}

} // namespace shell
