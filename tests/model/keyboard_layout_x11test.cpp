/*
 * Runs the key lookup against a real X server, changing its layout with setxkbmap and pumping
 * events until the change notification arrives.
 */
#include <chrono>

#include "model/keyboard_layout.h"
#include "platform/notification_center.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using model::keyCodeForCharacter;

TEST(KeyboardLayoutOnX11, KeyCodesFollowTheServersLayout) {
    ASSERT_EQ(runX11Command("setxkbmap us"), 0);
    int posted = 0;
    auto listener =
        platform::notificationCenter().observe(model::keyboardLayoutChangedName, [&] { ++posted; });
    // A change announced by an earlier test leaves the cache dropped; this lookup fills it.
    pumpEventsFor(std::chrono::milliseconds(100));
    auto usY = keyCodeForCharacter("y");
    ASSERT_EQ(usY, 16);
    // Discards notifications from the setup, so that the wait below ends on the switch to de.
    // There z and y have traded places: z is 16, y is 6.
    posted = 0;

    ASSERT_EQ(runX11Command("setxkbmap de"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return posted > 0; }));
    EXPECT_EQ(keyCodeForCharacter("z"), usY);
    EXPECT_EQ(keyCodeForCharacter("Y"), 6);
    EXPECT_EQ(keyCodeForCharacter("ö"), 41);
    ASSERT_EQ(runX11Command("setxkbmap us"), 0);
}
