#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "platform/desktop/desktop_entries.h"

namespace platform::linux_desktop {

// Reads of other clients' windows, pipelined: every request of a read is sent before the first
// reply is awaited. Other clients' properties are outside input: lists and texts are capped and
// texts decoded lossily. Main thread only.
class X11Clients {
public:
    // At most this many clients are read; a title at most this many bytes.
    static constexpr std::uint32_t maximumClients = 10000;
    static constexpr std::uint32_t maximumTextBytes = 4096;

    // Over a connection that stays open while this lives; none works without one.
    X11Clients(xcb_connection_t* connection, int screen);
    ~X11Clients();
    X11Clients(const X11Clients&) = delete;
    X11Clients& operator=(const X11Clients&) = delete;

    bool isConnected() const { return connection_ != nullptr; }

    struct Root {
        // Absent when the window manager does not publish the list.
        std::optional<std::vector<xcb_window_t>> clients;
        // Bottom to top.
        std::optional<std::vector<xcb_window_t>> stacking;
        std::optional<xcb_window_t> activeWindow;
        std::optional<std::uint32_t> currentDesktop;
    };
    Root readRoot();

    enum Field : unsigned {
        process = 1 << 0,
        windowClass = 1 << 1,
        machine = 1 << 2,
        windowType = 1 << 3,
        windowState = 1 << 4,
        desktop = 1 << 5,
        title = 1 << 6,
        iccmState = 1 << 7,
        allFields = 0xff,
    };
    struct Client {
        xcb_window_t window = 0;
        // From the X server's own record of the connection (X-Resource), never from a property
        // that the client sets; absent for clients of other hosts and odd values.
        std::optional<std::int32_t> processIdentifier;
        // WM_CLASS with the application ID of _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE.
        std::optional<WindowClass> windowClass;
        std::optional<std::string> machine;
        std::vector<xcb_atom_t> types;
        std::vector<xcb_atom_t> states;
        std::optional<std::uint32_t> desktop;
        // _NET_WM_NAME, else WM_NAME.
        std::optional<std::string> title;
        // WM_STATE's state: 1 normal, 3 iconic.
        std::optional<std::uint32_t> iccmState;
    };
    std::vector<Client> read(std::span<const xcb_window_t> windows, unsigned fields);

    // The atoms of the window types and states, and WM_STATE.
    struct Atoms {
        xcb_atom_t normalType = 0, dockType = 0, desktopType = 0;
        xcb_atom_t skipTaskbar = 0, hidden = 0;
    };
    const Atoms& atoms() const { return atoms_; }

    // The window's rectangle in root coordinates; none when it is gone.
    struct Rectangle {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Rectangle> rootGeometry(xcb_window_t window);

    // Requests as a pager: the window manager carries them out.
    void requestCurrentDesktop(std::uint32_t desktop);
    void requestActiveWindow(xcb_window_t window);
    void mapWindow(xcb_window_t window);
    void flush();

    // This computer's name, as clients write it in WM_CLIENT_MACHINE.
    static const std::string& hostName();
    // Whether a client of that machine runs here; a client that names none is taken as local,
    // since the X server knows its process only for local connections.
    static bool isThisHost(const std::optional<std::string>& machine);

private:
    struct Ewmh;
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    xcb_window_t root_ = 0;
    std::unique_ptr<Ewmh> ewmh_;
    xcb_atom_t wmState_ = 0;
    // The desktop-file IDs that GTK and KDE clients give their windows.
    xcb_atom_t gtkApplicationId_ = 0;
    xcb_atom_t kdeDesktopFile_ = 0;
    Atoms atoms_;
};

// Whether a window shows in a task list: a normal or untyped window that is not skip-taskbar.
bool isTaskListWindow(const X11Clients::Client& client, const X11Clients::Atoms& atoms);

} // namespace platform::linux_desktop
