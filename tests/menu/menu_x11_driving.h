#pragma once

#include <QAction>
#include <QMenu>
#include <string>

#include "platform/linux/qt_menu_peer.h"
#include "platform/system.h"
#include "support/x_server.h"

// Driving the live menu's pop-ups through the X server, as a user does.

inline platform::linux_desktop::QtMenuSystem& menus() {
    return dynamic_cast<platform::linux_desktop::QtMenuSystem&>(
        platform::System::current().get<platform::MenuSystem>());
}

// Clicks the action of the open top menu whose text starts so.
inline bool clickRow(const std::string& prefix) {
    auto* session = menus().openSession();
    if (!session)
        return false;
    auto* menu = session->topMenu();
    for (auto* action : menu->actions())
        if (action->text().toStdString().starts_with(prefix)) {
            auto at = menu->mapToGlobal(menu->actionGeometry(action).center());
            return runX11Command("xdotool mousemove " + std::to_string(at.x()) + " " +
                                 std::to_string(at.y()) + " click 1") == 0;
        }
    return false;
}
