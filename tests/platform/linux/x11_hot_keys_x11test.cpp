/*
 * Sends key presses through the X server with xdotool and checks that hot keys fire, are refused
 * or are released as they should be. One handler, installed once, appends the id of each press to
 * a shared list that the setup clears. Tests register a combination, press it and pump events
 * until its id turns up. For refusals and releases, a second X connection tries to grab the same
 * keys, as the server lets only one client hold a combination on a window.
 */
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

#include "platform/input/hot_keys.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using platform::HotKeyID;
namespace modifier = platform::hot_key_modifier;

namespace {

constexpr std::uint32_t signature = platform::fourCharCode("TEST");
constexpr std::uint16_t keyM = 46; // X key code 58
constexpr std::uint16_t keyK = 40; // X key code 45
// The same key as keyK in the server's numbering, for OtherClient, which talks to the server
// directly.
constexpr xcb_keycode_t xKeyK = 45;
// The server's form of command plus option: Mod4 carries Super and Mod1 carries Alt.
constexpr std::uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;

// Another program on the same display, holding key grabs of its own.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        // A grab on the root window applies whichever window below it has the focus.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    // Closing the connection also releases its grabs, so none is left to disturb the next test.
    ~OtherClient() { xcb_disconnect(connection_); }
    // Whether the server let it grab the combination.
    bool grab(xcb_keycode_t keycode, std::uint16_t modifiers) {
        auto cookie = xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer, so that on return the grab is either in force or refused.
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

// Reads the indicator from `xset q`, such as "Num Lock:    on".
bool lockIsOn(const std::string& name) {
    auto status = captureX11Command("xset q");
    auto at = status.find(name + ":");
    if (at == std::string::npos)
        return false;
    // Skips the padding after the colon. In "Num Lock:    on" the search starts at index 9 and
    // stops at 13; "off" then fails the comparison at its second letter.
    auto value = status.find_first_not_of(' ', at + name.size() + 1);
    return value != std::string::npos && status.compare(value, 2, "on") == 0;
}

// Handlers stay installed for the system's life: one handler records the presses of all tests.
class X11HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // xdotool finds the key code for a name such as "m" through the current keymap, so the
        // layout is fixed first.
        ASSERT_EQ(runX11Command("setxkbmap us"), 0);
        static bool installed = false;
        if (!installed) {
            installed = true;
            platform::hotKeys().installHandler([](HotKeyID id) { presses().push_back(id.id); });
        }
        presses().clear();
    }
    void TearDown() override {
        // Several tests register the same combination, and a second registration is refused while
        // the first one stands.
        for (auto ref : refs_)
            platform::hotKeys().unregisterHotKey(ref);
    }
    bool registerKey(std::uint16_t keyCode, std::uint32_t modifiers, std::uint32_t id) {
        auto ref = platform::hotKeys().registerHotKey(keyCode, modifiers, {signature, id});
        if (ref)
            refs_.push_back(*ref);
        return ref.has_value();
    }
    static bool pressedWithin(std::uint32_t id) {
        return pumpEventsUntil([&] { return std::ranges::find(presses(), id) != presses().end(); });
    }
    // Static because the handler outlives each fixture object and so cannot refer to a member.
    static std::vector<std::uint32_t>& presses() {
        static std::vector<std::uint32_t> ids;
        return ids;
    }

private:
    std::vector<platform::HotKeyRef> refs_;
};

} // namespace

TEST_F(X11HotKeysTest, CommandOptionMFiresWithSuperAltM) {
    ASSERT_TRUE(registerKey(keyM, modifier::command | modifier::option, 11));
    // A decoy on the same key with fewer modifiers: it must stay silent when Alt is held as well.
    ASSERT_TRUE(registerKey(keyM, modifier::command, 12));
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    ASSERT_TRUE(pressedWithin(11));
    // pressedWithin returns as soon as 11 arrives. The extra time lets a wrong second press show
    // up before the lists are compared.
    pumpEventsFor(100ms);
    EXPECT_EQ(presses(), (std::vector<std::uint32_t>{11}));
}

TEST_F(X11HotKeysTest, FiresWhileAWindowOfTheProgramHasTheFocus) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    // A window manager maps the window only once it has framed it.
    ASSERT_TRUE(pumpEventsUntil([&] { return window.windowHandle()->isExposed(); }));
    ASSERT_EQ(runX11Command("xdotool windowfocus --sync " + std::to_string(window.winId())), 0);
    // The server's focus change reaches Qt as an event, so the window's own view of it is awaited
    // before the key is pressed.
    ASSERT_TRUE(pumpEventsUntil([&] { return window.isActiveWindow(); }));

    ASSERT_TRUE(registerKey(keyM, modifier::command | modifier::option, 15));
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    EXPECT_TRUE(pressedWithin(15));
}

// X compares the modifiers of a grab exactly, locks included, so a grab of Super+Alt alone would
// miss these presses. Num Lock stays on in the second round, which therefore tests both locks
// together.
TEST_F(X11HotKeysTest, FiresWithNumLockOrCapsLockOn) {
    ASSERT_TRUE(registerKey(keyM, modifier::command | modifier::option, 21));
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        ASSERT_EQ(runX11Command(std::string("xdotool key ") + lock), 0);
        ASSERT_TRUE(
            pumpEventsUntil([&] { return lockIsOn(lock[0] == 'N' ? "Num Lock" : "Caps Lock"); }));
        // Removes the 21 of the round before, which would otherwise satisfy this one at once.
        presses().clear();
        ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
        EXPECT_TRUE(pressedWithin(21));
    }
    // A second press turns each lock off again. The state belongs to the server and would carry
    // over into later tests.
    runX11Command("xdotool key Num_Lock key Caps_Lock");
    EXPECT_TRUE(pumpEventsUntil([] { return !lockIsOn("Num Lock") && !lockIsOn("Caps Lock"); }));
}

TEST_F(X11HotKeysTest, CombinationHeldByAnotherClientIsRefusedAndNothingStaysGrabbed) {
    OtherClient other;
    // Only the Caps Lock variant is held elsewhere: the plain grab succeeds before the refusal.
    ASSERT_TRUE(other.grab(xKeyK, superAlt | XCB_MOD_MASK_LOCK));

    auto refused = platform::hotKeys().registerHotKey(keyK, modifier::command | modifier::option,
                                                      {signature, 31});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(platform::osStatusErrorDomain, platform::hot_key_error::exists));
    // Both grabs would fail if the refused registration had kept its plain variant or the one with
    // Num Lock, which is Mod2.
    EXPECT_TRUE(other.grab(xKeyK, superAlt));
    EXPECT_TRUE(other.grab(xKeyK, superAlt | XCB_MOD_MASK_2));
}

TEST_F(X11HotKeysTest, UnregisteredHotKeyIsReleased) {
    // Registered without registerKey, so that TearDown does not unregister it a second time.
    auto ref = platform::hotKeys().registerHotKey(keyK, modifier::control | modifier::shift,
                                                  {signature, 41});
    ASSERT_TRUE(ref);
    {
        OtherClient other;
        EXPECT_FALSE(other.grab(xKeyK, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    }
    platform::hotKeys().unregisterHotKey(*ref);
    OtherClient other;
    EXPECT_TRUE(other.grab(xKeyK, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    EXPECT_TRUE(other.grab(xKeyK, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
}

TEST_F(X11HotKeysTest, SameCombinationTwiceIsRefused) {
    ASSERT_TRUE(registerKey(keyK, modifier::command, 51));
    EXPECT_FALSE(registerKey(keyK, modifier::command, 52));
}
