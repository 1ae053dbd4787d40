#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// A connection of the test's own to the private X server, to do what other clients do: make
// windows, set their properties, stack them. Every call waits until the server has handled it.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);

    // An unmapped input-output window on the root, filled with black; one that bypasses the
    // window manager when asked.
    xcb_window_t createWindow(int x, int y, int width, int height, bool overrideRedirect = false);
    // An unmapped input-output window in another, filled with a colour (0xRRGGBB on the server's
    // 24-bit visual).
    xcb_window_t createChild(xcb_window_t parent, int x, int y, int width, int height,
                             std::uint32_t color);
    void destroyWindow(xcb_window_t window);
    void map(xcb_window_t window);
    void unmap(xcb_window_t window);
    void moveResize(xcb_window_t window, int x, int y, int width, int height);
    void raise(xcb_window_t window);

    void setCardinals(xcb_window_t window, const char* property, xcb_atom_t type,
                      const std::vector<std::uint32_t>& values);
    void setAtoms(xcb_window_t window, const char* property, const std::vector<const char*>& names);
    void deleteProperty(xcb_window_t window, const char* property);
    // A property of 32-bit items of any type; none when the window lacks it.
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, const char* property);
    // A text property (STRING or UTF8_STRING); its NUL-separated parts stay in the text.
    std::optional<std::string> text(xcb_window_t window, const char* property);

    // The root's children, bottom to top.
    std::vector<xcb_window_t> stacking();
    // The window's parent; 0 when the window is gone.
    xcb_window_t parent(xcb_window_t window);
    // The root's child that holds the window (the window itself when it is one).
    xcb_window_t topLevel(xcb_window_t window);
    // The owner of a selection, 0 when none.
    xcb_window_t selectionOwner(const char* selection);

    // Waits until the server has handled every request so far.
    void sync();

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::uint32_t black_ = 0;
};

// Changes to the root window's properties, as a window manager makes them, put back as they
// were when the object goes.
class RootPropertyChanges {
public:
    explicit RootPropertyChanges(XClient& x) : x_(x) {}
    ~RootPropertyChanges();
    RootPropertyChanges(const RootPropertyChanges&) = delete;
    RootPropertyChanges& operator=(const RootPropertyChanges&) = delete;

    void set(const char* property, xcb_atom_t type, const std::vector<std::uint32_t>& values);
    void remove(const char* property);

private:
    struct Saved {
        const char* property;
        std::optional<std::vector<std::uint32_t>> values;
        xcb_atom_t type;
    };
    void save(const char* property);
    XClient& x_;
    std::vector<Saved> saved_;
};
