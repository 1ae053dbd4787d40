/*
 * Compares the keyboard layouts read from the X server with their simulated twins, and checks that
 * changes of layout are announced. Layouts are set with setxkbmap, groups are switched from a
 * second connection and Num Lock is pressed with xdotool; the platform's current layout is then
 * read back. The fixture starts from the us layout and counts announcements.
 */
#include <chrono>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>
// xcb/xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "platform/input/keyboard_input.h"
#include "platform/sim/sim_keyboard_input.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using platform::sim::SimKeyLayout;

namespace {

// A key without a text and a key with an empty text both give "", so comparisons through this
// function do not tell them apart.
std::string textOf(const platform::KeyLayout& layout, std::uint16_t keyCode) {
    return layout.unshiftedText(keyCode).value_or("");
}

// Locks the keyboard group from another client, as a layout switcher does.
void lockGroup(std::uint8_t group) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // A client has to announce its use of XKB before its other XKB requests are accepted; the
    // reply itself is not needed.
    std::free(
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    // The modifier arguments are zero, so only the group is locked and Num Lock or Caps Lock stay
    // as they are. Groups count from 0.
    auto cookie = xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                   group, 0, 0, 0);
    // Waits until the server has handled the request before the connection is closed.
    std::free(xcb_request_check(connection, cookie));
    xcb_disconnect(connection);
}

class X11KeyboardInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runX11Command("setxkbmap us"), 0);
        // Lets the events of this layout change pass before counting begins.
        pumpEventsFor(100ms);
        observation_ =
            platform::keyboardInput().observeSelectedInputSourceChanges([this] { ++changes_; });
    }
    int changes_ = 0;

private:
    // Declared after changes_ and so destroyed before it, since its callback writes to that
    // counter.
    platform::NotificationCenter::Observation observation_;
};

// Selects each of the three layouts on the server and hands it over with its simulated twin.
void forEachLayout(
    const std::function<void(const platform::KeyLayout&, const SimKeyLayout&)>& compare) {
    struct Case {
        const char* name;
        std::shared_ptr<const SimKeyLayout> simulated;
    };
    for (const auto& [name, simulated] :
         {Case{"us", SimKeyLayout::us()}, Case{"de", SimKeyLayout::german()},
          Case{"fr", SimKeyLayout::french()}}) {
        SCOPED_TRACE(name);
        // A failed assertion leaves only this function: the remaining layouts are skipped, but the
        // calling test goes on.
        ASSERT_EQ(runX11Command(std::string("setxkbmap ") + name), 0);
        auto real = platform::keyboardInput().currentKeyLayout();
        ASSERT_NE(real, nullptr);
        compare(*real, *simulated);
    }
}

} // namespace

TEST_F(X11KeyboardInputTest, SimulatedLayoutsTypeWhatTheServersLayoutsType) {
    forEachLayout([](const platform::KeyLayout& real, const SimKeyLayout& simulated) {
        for (std::uint16_t code = 0; code < 128; ++code)
            EXPECT_EQ(textOf(real, code), textOf(simulated, code)) << "key " << code;
    });
}

TEST_F(X11KeyboardInputTest, NewKeymapIsAnnouncedOnceItIsInPlace) {
    int seenWhenAnnounced = 0;
    std::string textWhenAnnounced;
    auto observation = platform::keyboardInput().observeSelectedInputSourceChanges([&] {
        ++seenWhenAnnounced;
        // The layout is read inside the callback on purpose. Key 16 types "y" in us and "z" in de,
        // so an announcement made too early would record "y".
        textWhenAnnounced = textOf(*platform::keyboardInput().currentKeyLayout(), 16);
    });
    ASSERT_EQ(runX11Command("setxkbmap de"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return seenWhenAnnounced > 0; }));
    EXPECT_EQ(textWhenAnnounced, "z");
}

TEST_F(X11KeyboardInputTest, GroupSwitchIsAnnouncedAndChangesTheLayout) {
    ASSERT_EQ(runX11Command("setxkbmap -layout us,de"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return changes_ > 0; }));
    EXPECT_EQ(textOf(*platform::keyboardInput().currentKeyLayout(), 16), "y");
    // One setxkbmap run may be announced more than once. Late announcements are let through before
    // the reset, so they are not taken for the group switch.
    pumpEventsFor(100ms);
    changes_ = 0;

    lockGroup(1);
    ASSERT_TRUE(pumpEventsUntil([&] { return changes_ > 0; }));
    EXPECT_EQ(textOf(*platform::keyboardInput().currentKeyLayout(), 16), "z");
    lockGroup(0);
    EXPECT_TRUE(pumpEventsUntil([&] { return changes_ > 1; }));
}

TEST_F(X11KeyboardInputTest, TypedTextsFollowShiftAndNumLockAsTheSimulatedLayoutsSay) {
    forEachLayout([](const platform::KeyLayout& real, const SimKeyLayout& simulated) {
        // The fallbacks differ, "?" against "!", so a key without a text on either side fails,
        // even if both lack one.
        for (std::uint16_t code = 0; code <= 50; ++code)
            for (bool shift : {false, true})
                EXPECT_EQ(real.typedText(code, shift).value_or("?"),
                          simulated.typedText(code, shift).value_or("!"))
                    << "key " << code << (shift ? " with Shift" : "");
    });
    // The keypad's digits follow Num Lock as it stands.
    ASSERT_EQ(runX11Command("setxkbmap us"), 0);
    // Key 83 is a keypad key: empty without Num Lock, "1" with it, and empty again with Shift,
    // which reverses Num Lock.
    EXPECT_EQ(platform::keyboardInput().currentKeyLayout()->typedText(83, false).value_or("?"), "");
    ASSERT_EQ(runX11Command("xdotool key Num_Lock"), 0);
    pumpEventsFor(100ms);
    auto locked = platform::keyboardInput().currentKeyLayout();
    EXPECT_EQ(locked->typedText(83, false).value_or("?"), "1");
    EXPECT_EQ(locked->typedText(83, true).value_or("?"), "");
    EXPECT_EQ(SimKeyLayout::us(true)->typedText(83, false).value_or("?"), "1");
    // Turns Num Lock off again, as the server keeps it for the tests that follow.
    ASSERT_EQ(runX11Command("xdotool key Num_Lock"), 0);
    pumpEventsFor(100ms);
}
