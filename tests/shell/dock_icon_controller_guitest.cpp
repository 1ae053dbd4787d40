/*
 * Drives the dock icon rule with real Qt widgets and platform windows, so that the path from a
 * window event through a scheduled update to the activation policy runs end to end. One controller
 * lives through a frameless panel, a titled window that is shown, minimised and closed, and a last
 * change of preferences. Results that arrive through the event loop are waited for, not read at
 * once.
 */
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "model/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "shell/dock_icon_controller.h"
#include "support/qt_wait.h"

using platform::ActivationPolicy;

namespace {

// The window notifications of Qt's top-level widgets reach the rule: a titled window turns the
// policy regular, closing it turns it back; a frameless panel does not count.
TEST(DockIconControllerOnQt, TitledWindowsFlipThePolicy) {
    auto& preferences = model::Preferences::shared();
    preferences.setShowsStatusItem(true);
    auto& application = platform::application();
    auto controller = shell::DockIconController::make();
    // The controller evaluates the rule while it is made, so this holds before any event is
    // processed.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(40, 20);
    panel.show();
    // The policy is expected to stay the same, so there is no change to wait for; the cleared flag
    // is the sign that the evaluation has run.
    EXPECT_TRUE(waitUntil([&] { return !controller->isUpdateScheduled; }));
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);

    auto window = platform::Window::make(
        {100, 100, 320, 200}, platform::window_style::titled | platform::window_style::closable,
        platform::BackingStore::buffered, false);
    window->setTitle("Settings");
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(
        waitUntil([&] { return application.activationPolicy() == ActivationPolicy::regular; }));

    window->miniaturize();
    EXPECT_TRUE(waitUntil([&] {
        auto states = application.windows();
        return std::ranges::any_of(states, [](const platform::WindowState& state) {
            return (state.styleMask & platform::window_style::titled) && state.isMiniaturized;
        });
    })) << "the window is told as minimised";
    // The policy was regular before minimising too. Without this wait the next check could pass on
    // the old value.
    EXPECT_TRUE(waitUntil([&] { return !controller->isUpdateScheduled; }));
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::regular) << "minimised counts";

    window->makeKeyAndOrderFront();
    window->close();
    EXPECT_TRUE(
        waitUntil([&] { return application.activationPolicy() == ActivationPolicy::accessory; }));

    // Preferences act without a window event.
    preferences.setShowsStatusItem(false);
    // With the titled window closed, regular needs all three features off, so the other two are
    // cleared as well.
    preferences.setReplacesAppleMenu(false);
    preferences.setDrawsRainbowAppleLogo(false);
    EXPECT_TRUE(
        waitUntil([&] { return application.activationPolicy() == ActivationPolicy::regular; }));
    panel.hide();
}

} // namespace
