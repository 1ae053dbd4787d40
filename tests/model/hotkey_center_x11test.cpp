/*
 * Checks HotkeyCenter against a running X server, with real grabs, key presses sent by xdotool and
 * layouts set by setxkbmap. A test fills the menu, reloads, sends keys through a command and then
 * pumps events until the expected target has been recorded. Since presses and layout changes
 * arrive as events, results are waited for and not read straight after the command. Layout, lock
 * state and grabs belong to the server or the shared center, so they are put back after use.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

#include "model/hotkey_center.h"
#include "model/keyboard_layout.h"
#include "platform/notification_center.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using model::HotkeyCenter;
using model::KeyEquivalentSpec;
using model::MenuItem;

namespace {

// Sets option on top of the implied command, which is super+alt in the xdotool commands. The item
// has no title; the tests identify it by id.
MenuItem commandOption(const char* character) {
    MenuItem item(model::MenuItemKind::fsObject);
    KeyEquivalentSpec shortcut{KeyEquivalentSpec::Trigger::character(character)};
    shortcut.option = true;
    item.keyEquivalent = shortcut;
    return item;
}

// The centre as the status item controller wires it: every press recorded, a reload on every
// layout change.
class HotkeyCenterOnX11 : public ::testing::Test {
protected:
    // The pause lets events from setting the US layout drain before the observer exists, so they
    // are not counted in reloadsOnLayoutChange_.
    void SetUp() override {
        ASSERT_EQ(runX11Command("setxkbmap us"), 0);
        pumpEventsFor(100ms);
        center().onTrigger = [this](HotkeyCenter::Target target) { triggered_.push_back(target); };
        layoutChanges_ =
            platform::notificationCenter().observe(model::keyboardLayoutChangedName, [this] {
                ++reloadsOnLayoutChange_;
                center().reload();
            });
    }
    // The observation goes first, so the final layout change no longer reaches this fixture. The
    // callback also captures this and must be cleared, as the shared center outlives the fixture.
    // Reloading with an empty menu gives up the keys.
    void TearDown() override {
        layoutChanges_.reset();
        center().onTrigger = nullptr;
        center().menuItems.clear();
        center().reload();
        runX11Command("setxkbmap us");
    }
    static HotkeyCenter& center() { return HotkeyCenter::shared(); }
    // A target recorded earlier satisfies this at once, so triggered_ has to be cleared before
    // waiting for a second press.
    bool triggeredWithin(const HotkeyCenter::Target& target) {
        return pumpEventsUntil(
            [&] { return std::ranges::find(triggered_, target) != triggered_.end(); });
    }
    std::vector<HotkeyCenter::Target> triggered_;
    int reloadsOnLayoutChange_ = 0;

private:
    platform::NotificationCenter::Observation layoutChanges_;
};

} // namespace

// X reports Num Lock as one more modifier bit in the key's state, and a grab matches modifiers
// exactly. The shortcut must therefore be found with and without that bit.
TEST_F(HotkeyCenterOnX11, CommandOptionMFiresAlsoWithNumLockOn) {
    center().menuItems = {commandOption("m")};
    auto target = HotkeyCenter::Target::item(center().menuItems[0].id);
    center().reload();
    ASSERT_TRUE(center().conflicts().empty());

    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    ASSERT_TRUE(triggeredWithin(target));

    triggered_.clear();
    ASSERT_EQ(runX11Command("xdotool key Num_Lock"), 0);
    ASSERT_TRUE(pumpEventsUntil(
        [] { return captureX11Command("xset q").find("Num Lock:    on") != std::string::npos; }));
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    EXPECT_TRUE(triggeredWithin(target));
    // Lock state stays with the server, so it is switched back for the tests that follow.
    ASSERT_EQ(runX11Command("xdotool key Num_Lock"), 0);
}

// A second connection holds the grab first, so the center's own attempt is turned down by the
// server. ⌘⌥J is free and still registers, which shows that one refusal does not stop the rest.
TEST_F(HotkeyCenterOnX11, CombinationGrabbedByAnotherClientIsAConflict) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    auto cookie = xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_1, 45,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC); // ⌘⌥K
    // Waits for the server's answer, so the grab is certain to be in place before the reload.
    xcb_generic_error_t* error = xcb_request_check(other, cookie);
    std::free(error);
    ASSERT_EQ(error, nullptr);

    center().menuItems = {commandOption("k"), commandOption("j")};
    center().reload();
    auto refused = HotkeyCenter::Target::item(center().menuItems[0].id);
    EXPECT_EQ(center().conflicts(),
              (HotkeyCenter::Conflicts{{refused, "⌥⌘K", HotkeyCenter::Conflict::Reason::refused}}));
    EXPECT_EQ(center().registrations().size(), 1u);
    // Closing the connection also releases its grab.
    xcb_disconnect(other);
}

// On the German layout Z sits where the US layout has Y, so the new code for "z" must equal the
// old one for "y", 16.
TEST_F(HotkeyCenterOnX11, LayoutChangeReRegistersWithTheNewKeyCodes) {
    center().menuItems = {commandOption("z")};
    auto target = HotkeyCenter::Target::item(center().menuItems[0].id);
    center().reload();
    auto usY = model::keyCodeForCharacter("y");
    ASSERT_EQ(usY, 16);

    ASSERT_EQ(runX11Command("setxkbmap de"), 0);
    // The key may be sent only after the reload, since until then the old key code is the one
    // registered.
    ASSERT_TRUE(pumpEventsUntil([&] { return reloadsOnLayoutChange_ > 0; }));
    EXPECT_EQ(model::keyCodeForCharacter("z"), usY);
    ASSERT_EQ(runX11Command("xdotool key super+alt+z"), 0);
    EXPECT_TRUE(triggeredWithin(target));
}

// Repeat starts after 200 ms at 30 per second, so holding the key for 1.2 seconds produces about
// 30 repeats, of which none may trigger.
TEST_F(HotkeyCenterOnX11, AHeldShortcutFiresOnceThoughTheKeyRepeats) {
    center().menuItems = {commandOption("m")};
    auto target = HotkeyCenter::Target::item(center().menuItems[0].id);
    center().reload();
    ASSERT_EQ(runX11Command("xset r on r rate 200 30"), 0);
    ASSERT_EQ(runX11Command("xdotool keydown super+alt+m sleep 1.2 keyup super+alt+m"), 0);
    ASSERT_TRUE(triggeredWithin(target));
    // Gives late repeats time to arrive before the count is taken.
    pumpEventsFor(300ms);
    EXPECT_EQ(std::ranges::count(triggered_, target), 1);

    // Pressed again after the release, it fires again.
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return std::ranges::count(triggered_, target) == 2; }));
}
