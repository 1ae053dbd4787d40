/*
 * Windows are driven through their life on the simulated platform, comparing the states the
 * application records with the notifications posted on the way.
 */
#include <gtest/gtest.h>

#include "platform/notification_center.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_windows.h"
#include "platform/ui/window.h"
#include "support/sim_test.h"

using platform::Window;
namespace style = platform::window_style;

class WindowTest : public SimTest {
protected:
    std::shared_ptr<Window> make() {
        return Window::make({0, 0, 320, 200}, style::titled | style::closable,
                            platform::BackingStore::buffered, false);
    }
    int posted(const std::string& name) {
        // Looks the name up first, since operator[] would add an entry for a name that was not
        // posted.
        return notifications.count(name) ? notifications[name] : 0;
    }
    void listen() {
        for (auto name :
             {platform::windowDidUpdateNotification, platform::windowWillCloseNotification})
            observations.push_back(platform::notificationCenter().observe(
                name, [this, name] { ++notifications[name]; }));
    }
    std::map<std::string, int> notifications;
    std::vector<platform::NotificationCenter::Observation> observations;
};

TEST_F(WindowTest, StatesAndTheirNotifications) {
    // Listening starts before the window exists, so nothing it posts is missed.
    listen();
    auto window = make();
    auto& app = sim().get<platform::sim::SimApplication>();
    EXPECT_EQ(app.windows().back(), (platform::WindowState{3, false, false}));
    window->makeKeyAndOrderFront();
    // The second value turns true when the window comes to the front, the third when it is
    // miniaturized.
    EXPECT_EQ(app.windows().back(), (platform::WindowState{3, true, false}));
    window->miniaturize();
    EXPECT_EQ(app.windows().back(), (platform::WindowState{3, false, true}));
    window->makeKeyAndOrderFront();
    window->close();
    window->close(); // closed already: nothing
    EXPECT_EQ(app.windows().back(), (platform::WindowState{3, false, false}));
    EXPECT_EQ(posted(platform::windowDidUpdateNotification), 3);
    EXPECT_EQ(posted(platform::windowWillCloseNotification), 1);
    // Closing leaves the window in the application's list; giving up the last reference takes it
    // out.
    window.reset();
    EXPECT_TRUE(app.windows().empty());
}

TEST_F(WindowTest, CentresOnTheFirstScreen) {
    auto window = make();
    window->center();
    // Half of the space left over on each axis: 1192 / 2 = 596 across and 782 / 2 = 391 up. The
    // size stays as it was.
    EXPECT_EQ(window->frame(), (platform::Rect{(1512 - 320) / 2.0, (982 - 200) / 2.0, 320, 200}));
}
