#include <QWidget>
#include <gtest/gtest.h>

#include "platform/linux/qt_window.h"
#include "platform/system.h"

namespace {

namespace style = platform::window_style;

QWidget& widgetOf(const platform::Window& window) {
    auto* widget =
        platform::System::current().get<platform::linux_desktop::QtTitledWindows>().widgetOf(
            window);
    EXPECT_TRUE(widget);
    return *widget;
}

// A minimum content size limits what the user can resize the window to; the window keeps the
// size it was made with, also when that is smaller.
TEST(QtTitledWindow, AMinimumSizeLeavesTheFrameAsMade) {
    auto window = platform::Window::make({100, 100, 320, 82},
                                         style::titled | style::closable | style::resizable,
                                         platform::BackingStore::buffered, false);
    window->setContentMinSize({320, 192});
    auto& widget = widgetOf(*window);
    EXPECT_EQ(widget.size(), QSize(320, 82));
    EXPECT_EQ(window->frame().height, 82);

    window->setFrame({100, 100, 400, 300});
    EXPECT_EQ(widget.size(), QSize(400, 300));
    EXPECT_EQ(widget.minimumSize(), QSize(320, 192)) << "no smaller than the minimum by hand";
}

} // namespace
