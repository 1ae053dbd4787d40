#pragma once

#include <xcb/xcb.h>

namespace platform::linux_desktop {

// The X connection that Qt opened; null when Qt runs on another platform (offscreen, Wayland).
xcb_connection_t* qtX11Connection();
// The root window of the connection's first screen.
xcb_window_t rootWindow(xcb_connection_t* connection);

} // namespace platform::linux_desktop
