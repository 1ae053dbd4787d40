#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop/accessibility.h"
#include "platform/linux/atspi_bridge.h"
#include "platform/linux/x11_clients.h"

namespace platform::linux_desktop {

class X11Display;

// Other applications' windows, tabs and menus on an X11 desktop. Windows are the window
// manager's clients of the process (EWMH), front to back; the focused window is the active one
// when it is theirs, the main window their frontmost. Tabs and menus come from the
// accessibility bus (AT-SPI): a window's children are the page tab lists of its frame, the
// application's menu bar is that of its focused, else main, else first frame, and an AT-SPI
// menu is an item whose first child is the menu. Without an accessibility bus there are
// windows but no tabs or menus. Main thread only.
class LinuxAccessibility : public Accessibility {
public:
    explicit LinuxAccessibility(X11Display& x11);
    ~LinuxAccessibility() override;

    AXElementRef applicationElement(std::int32_t processIdentifier) override;
    std::optional<AXValue> copyAttributeValue(const AXElementRef& element,
                                              std::string_view attribute) override;
    bool setAttributeValue(const AXElementRef& element, std::string_view attribute,
                           const AXValue& value) override;
    bool performAction(const AXElementRef& element, std::string_view action) override;
    // True when the window manager's client list can be read: nothing else is to be granted.
    bool isProcessTrusted() override;
    // An accessible ID is whatever the toolkit was asked to set, most often nothing.
    bool menuItemsNameTheirActions() const override { return false; }
    // The bridge to the accessibility bus, for tests that look at its calls.
    AtspiBridge& atspi() { return atspi_; }

    class Element;

private:
    struct Window;
    X11Clients* clients();
    std::vector<xcb_window_t> windowsOf(std::int32_t processIdentifier,
                                        std::optional<xcb_window_t>* focused = nullptr);
    std::optional<Window> window(std::int32_t process, xcb_window_t id);
    std::optional<AXValue> applicationAttribute(const Element& element, std::string_view name);
    std::optional<AXValue> windowAttribute(const Element& element, std::string_view name);
    std::optional<AXValue> nodeAttribute(const Element& element, std::string_view name);
    AtspiBridge::FrameHint hint(const Window& window);

    X11Display& x11_;
    std::unique_ptr<X11Clients> clients_;
    AtspiBridge atspi_;
};

} // namespace platform::linux_desktop
