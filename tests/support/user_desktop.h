#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

#include "support/temp_dir.h"
#include "support/x_client.h"

// A desktop as users have it, on the private X server: Debian's Openbox as the window manager
// and tint2 as a panel along the top edge with a system tray (tests/support/tint2rc). Both run
// with a throwaway home folder. The x11 main starts one before the program's system is built,
// unless REVELA_X11_DESKTOP=bare asks for a server without a desktop.
class UserDesktop {
public:
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    // Starts Openbox, then tint2, and returns once the window manager runs, the panel is mapped
    // and the tray selection is taken. Throws std::runtime_error when that does not happen.
    UserDesktop();
    // Stops tint2, then Openbox.
    ~UserDesktop();
    UserDesktop(const UserDesktop&) = delete;
    UserDesktop& operator=(const UserDesktop&) = delete;

    // tint2's panel window (the client window, which the window manager holds in a frame).
    xcb_window_t panel() const { return panel_; }
    // The window manager's frame around the panel: the root's child that holds it.
    xcb_window_t panelFrame();
    // The panel's rectangle in root coordinates (X11 pixels).
    Geometry panelGeometry();
    int panelHeight() const { return height_; }
    // Gives the panel a new height: a new tint2 reads the changed configuration. Returns once
    // its panel is mapped and its tray taken.
    void setPanelHeight(int height);
    // Gives the panel a new background colour ("#rrggbb"), as setPanelHeight does its height.
    void setPanelColor(const std::string& color);
    const std::string& panelColor() const { return color_; }
    // Starts Debian's picom as the compositing manager; returns once it owns the compositing
    // selection and the panel, which tint2 may make anew for it, is mapped. Throws
    // std::runtime_error when that does not happen.
    void startCompositor();
    // Stops it; returns once the selection has no owner.
    void stopCompositor();
    bool hasCompositor();
    // Raises the panel's frame above every other window, as a dock that restacks itself does.
    void raisePanelFrame();
    // Whether some client owns the system tray selection of the first screen.
    bool hasTray();
    bool isWindowManagerRunning();

    // The test's own connection, to look at the desktop.
    XClient& x() { return x_; }

private:
    void writeConfiguration();
    // Starts tint2 and waits for its panel and its tray; throws when they do not come.
    void startPanel();
    void stopPanel();
    void restartPanel();
    std::optional<xcb_window_t> findPanel();
    std::optional<Geometry> windowGeometry(xcb_window_t window);

    TempDir home_;
    XClient x_;
    std::string configuration_;
    pid_t openbox_ = -1;
    pid_t tint2_ = -1;
    pid_t compositor_ = -1;
    // Whether tint2 found a compositor running when it started.
    bool panelStartedComposited_ = false;
    xcb_window_t panel_ = 0;
    int height_ = 30;
    std::string color_ = "#202020";
};
