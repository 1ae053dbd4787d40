/*
 * Looks up the xcb connection that Qt holds, null without an application object, and reads the
 * root window from data the connection already has.
 */
#include "platform/linux/x11_connection.h"

#include <QGuiApplication>

namespace platform::linux_desktop {

xcb_connection_t* qtX11Connection() {
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

} // namespace platform::linux_desktop
