#include "platform/linux/linux_accessibility.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <algorithm>

#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

namespace {
// The EWMH desktop number of a window that is shown on all desktops; it must never be compared
// with, or requested as, a real desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// IconicState of the ICCCM WM_STATE property.
constexpr std::uint32_t iconicState = 3;
} // namespace

class LinuxAccessibility::Element : public AXElement {
public:
    enum class Kind { application, window, node, menuOfNode };
    Kind kind = Kind::application;
    std::int32_t process = 0;
    xcb_window_t window = 0;
    AtspiBridge::Handle node;
    // What the bridge told of the node when its parent's children were read, so that reading
    // a menu's items costs one call, not one for each attribute of each item.
    std::optional<AtspiBridge::Info> info;

    bool isSame(const AXElement& other) const override {
        auto* element = dynamic_cast<const Element*>(&other);
        // Comparing the kinds first keeps a menu apart from its own item, as both may hold the
        // same node.
        if (!element || element->kind != kind)
            return false;
        switch (kind) {
        case Kind::application:
            return element->process == process;
        case Kind::window:
            // X window ids can be reused after a window is gone, so the process must match too.
            return element->window == window && element->process == process;
        case Kind::node:
        case Kind::menuOfNode:
            return AtspiBridge::same(node, element->node);
        }
        return false;
    }
};

// A snapshot made by window(): the client's properties together with the root's current desktop
// and active window. It is not kept up to date, so each request makes a new one.
struct LinuxAccessibility::Window {
    X11Clients::Client client;
    std::optional<std::uint32_t> currentDesktop;
    std::optional<xcb_window_t> activeWindow;
    bool minimized = false;
};

namespace {

using Element = LinuxAccessibility::Element;

AXElementRef make(Element::Kind kind, std::int32_t process, xcb_window_t window = 0,
                  AtspiBridge::Handle node = nullptr,
                  std::optional<AtspiBridge::Info> info = std::nullopt) {
    auto element = std::make_shared<Element>();
    element->kind = kind;
    element->process = process;
    element->window = window;
    element->node = std::move(node);
    element->info = std::move(info);
    return element;
}

// Menus, items and separators all report the item role, because a menu on the bus is presented as
// the item that opens it. The menu role itself is given for menuOfNode elements, in nodeAttribute.
const char* roleName(AtspiBridge::Role role) {
    switch (role) {
    case AtspiBridge::Role::application:
        return "AXApplication";
    case AtspiBridge::Role::frame:
        return "AXWindow";
    case AtspiBridge::Role::menuBar:
        return "AXMenuBar";
    case AtspiBridge::Role::menu:
    case AtspiBridge::Role::menuItem:
    case AtspiBridge::Role::separator:
        return "AXMenuItem";
    case AtspiBridge::Role::pageTabList:
        return "AXTabGroup";
    case AtspiBridge::Role::pageTab:
        return "AXRadioButton";
    default:
        return "AXUnknown";
    }
}

bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

} // namespace

LinuxAccessibility::LinuxAccessibility(X11Display& x11) : x11_(x11) {}

LinuxAccessibility::~LinuxAccessibility() = default;

// Made on first use, over the XCB connection beneath the Xlib display, so both share one
// connection. The result is null without a display or once the connection is lost, and callers
// must expect that. The object stays owned by this class.
X11Clients* LinuxAccessibility::clients() {
    if (!x11_.display())
        return nullptr;
    if (!clients_)
        clients_ =
            std::make_unique<X11Clients>(XGetXCBConnection(x11_.display()), x11_.screenNumber());
    return clients_->isConnected() ? clients_.get() : nullptr;
}

bool LinuxAccessibility::isProcessTrusted() {
    auto* x = clients();
    return x && x->readRoot().clients.has_value();
}

AXElementRef LinuxAccessibility::applicationElement(std::int32_t processIdentifier) {
    return make(Element::Kind::application, processIdentifier);
}

// Filters the window manager's clients by process. With a stacking list the result is front to
// back; without one it keeps the order of the client list. An unreadable list gives an empty
// vector, so a caller that must tell this from a process without windows has to check the root
// first.
std::vector<xcb_window_t> LinuxAccessibility::windowsOf(std::int32_t processIdentifier,
                                                        std::optional<xcb_window_t>* focused) {
    std::vector<xcb_window_t> windows;
    auto* x = clients();
    if (!x)
        return windows;
    auto root = x->readRoot();
    auto list = root.stacking ? root.stacking : root.clients;
    if (!list)
        return windows;
    // A process number is unique on one machine only: a client shown here from another host may
    // carry the same number, so the host is compared as well.
    for (auto& client : x->read(*list, X11Clients::process | X11Clients::machine))
        if (client.processIdentifier == processIdentifier && X11Clients::isThisHost(client.machine))
            windows.push_back(client.window);
    // The stacking order is bottom to top.
    if (root.stacking)
        std::reverse(windows.begin(), windows.end());
    // The active window may belong to another program; focused is then left untouched, so the
    // caller should pass in an empty optional.
    if (focused && root.activeWindow &&
        std::find(windows.begin(), windows.end(), *root.activeWindow) != windows.end())
        *focused = *root.activeWindow;
    return windows;
}

// Checks a stored window id again before use: it must still be in the client list, belong to the
// expected process and run on this host. This keeps an old element from reading or raising a
// window that has since taken over its id.
std::optional<LinuxAccessibility::Window> LinuxAccessibility::window(std::int32_t process,
                                                                     xcb_window_t id) {
    auto* x = clients();
    if (!x)
        return std::nullopt;
    auto root = x->readRoot();
    if (!root.clients ||
        std::find(root.clients->begin(), root.clients->end(), id) == root.clients->end())
        return std::nullopt;
    auto read = x->read(std::span(&id, 1), X11Clients::allFields);
    // A window answers only while it is its process's.
    if (read.empty() || read[0].processIdentifier != process ||
        !X11Clients::isThisHost(read[0].machine))
        return std::nullopt;
    Window window{std::move(read[0]), root.currentDesktop, root.activeWindow, false};
    auto& client = window.client;
    // Pagers read _NET_WM_STATE_HIDDEN; some window managers mark windows on other desktops
    // Iconic, so WM_STATE counts only on the current desktop.
    bool onCurrentDesktop = !client.desktop || *client.desktop == allDesktops ||
                            !root.currentDesktop || *client.desktop == *root.currentDesktop;
    window.minimized = contains(client.states, x->atoms().hidden) ||
                       (client.iccmState == iconicState && onCurrentDesktop);
    return window;
}

// Describes a window for the lookup of its frame on the bus. A missing title becomes an empty
// string, and without a readable geometry the hint carries the title alone.
AtspiBridge::FrameHint LinuxAccessibility::hint(const Window& window) {
    AtspiBridge::FrameHint hint;
    hint.title = window.client.title.value_or("");
    if (auto* x = clients())
        if (auto rectangle = x->rootGeometry(window.client.window))
            hint = {hint.title, rectangle->x, rectangle->y, rectangle->width, rectangle->height};
    return hint;
}

std::optional<AXValue> LinuxAccessibility::copyAttributeValue(const AXElementRef& element,
                                                              std::string_view attribute) {
    // The cast gives null for a null reference as well as for an element of another
    // implementation; both end here without a value.
    auto* own = dynamic_cast<const Element*>(element.get());
    if (!own)
        return std::nullopt;
    switch (own->kind) {
    case Element::Kind::application:
        return applicationAttribute(*own, attribute);
    case Element::Kind::window:
        return windowAttribute(*own, attribute);
    default:
        return nodeAttribute(*own, attribute);
    }
}

// The role is answered without asking the X server. The window attributes and the menu bar all
// start from one windowsOf call, so the focused and the main window come from the same reading.
std::optional<AXValue> LinuxAccessibility::applicationAttribute(const Element& element,
                                                                std::string_view name) {
    auto pid = element.process;
    if (name == ax::roleAttribute)
        return std::string(ax::applicationRole);
    if (name != ax::windowsAttribute && name != ax::focusedWindowAttribute &&
        name != ax::mainWindowAttribute && name != ax::menuBarAttribute)
        return std::nullopt;
    // An unreadable client list gives no value, while a process without windows gives an empty
    // list below; callers can tell the two apart.
    if (!clients() || !clients()->readRoot().clients)
        return std::nullopt;
    std::optional<xcb_window_t> focused;
    auto windows = windowsOf(pid, &focused);
    if (name == ax::windowsAttribute) {
        AXElements list;
        for (auto window : windows)
            list.push_back(make(Element::Kind::window, pid, window));
        return list;
    }
    if (name == ax::focusedWindowAttribute) {
        if (!focused)
            return std::nullopt;
        return make(Element::Kind::window, pid, *focused);
    }
    if (name == ax::mainWindowAttribute) {
        if (windows.empty())
            return std::nullopt;
        return make(Element::Kind::window, pid, windows.front());
    }
    // The menu bar: that of the focused, else the main, else the first frame.
    if (!atspi_.isAvailable())
        return std::nullopt;
    AtspiBridge::Handle frame;
    // Tries the focused window, then the first one, and skips the second once a frame is found.
    // Either may be missing, and a window that closed since the list was read is passed over.
    for (auto candidate : {focused, windows.empty() ? std::optional<xcb_window_t>()
                                                    : std::optional(windows.front())}) {
        if (frame || !candidate)
            continue;
        if (auto window = this->window(pid, *candidate))
            frame = atspi_.frame(pid, hint(*window));
    }
    if (!frame)
        frame = atspi_.firstFrame(pid);
    if (!frame)
        return std::nullopt;
    auto bars = atspi_.find(frame, AtspiBridge::Role::menuBar);
    if (!bars || bars->empty())
        return std::nullopt;
    return make(Element::Kind::node, pid, 0, bars->front());
}

// Every attribute first goes through window(), so a closed window has no role or title either.
std::optional<AXValue> LinuxAccessibility::windowAttribute(const Element& element,
                                                           std::string_view name) {
    auto window = this->window(element.process, element.window);
    if (!window)
        return std::nullopt;
    auto& client = window->client;
    if (name == ax::roleAttribute) {
        auto* x = clients();
        // Panels and desktop backgrounds are clients too; the unknown role sets them apart from
        // ordinary windows.
        bool panel = contains(client.types, x->atoms().dockType) ||
                     contains(client.types, x->atoms().desktopType);
        return std::string(panel ? "AXUnknown" : ax::windowRole);
    }
    if (name == ax::titleAttribute) {
        if (!client.title)
            return std::nullopt;
        return *client.title;
    }
    if (name == ax::minimizedAttribute)
        return window->minimized;
    // A window without a bus, a matching frame or tab lists has an empty list of children, not a
    // missing value.
    if (name == ax::childrenAttribute) {
        AXElements lists;
        if (!atspi_.isAvailable())
            return lists;
        if (auto frame = atspi_.frame(element.process, hint(*window)))
            if (auto found = atspi_.find(frame, AtspiBridge::Role::pageTabList))
                for (auto& list : *found)
                    lists.push_back(make(Element::Kind::node, element.process, 0, list));
        return lists;
    }
    return std::nullopt;
}

std::optional<AXValue> LinuxAccessibility::nodeAttribute(const Element& element,
                                                         std::string_view name) {
    auto info = element.info ? element.info : atspi_.info(element.node);
    if (!info)
        return std::nullopt;
    bool menuOf = element.kind == Element::Kind::menuOfNode;
    if (name == ax::roleAttribute)
        return std::string(menuOf ? ax::menuRole : roleName(info->role));
    if (name == ax::titleAttribute) {
        if (info->role == AtspiBridge::Role::separator)
            return std::string();
        return info->name;
    }
    if (name == ax::identifierAttribute) {
        if (menuOf)
            return std::nullopt;
        if (auto identifier = atspi_.identifier(element.node))
            return *identifier;
        return std::nullopt;
    }
    if (menuOf) {
        if (name != ax::childrenAttribute)
            return std::nullopt;
        auto children = atspi_.childrenWithInfo(element.node);
        if (!children)
            return std::nullopt;
        AXElements items;
        for (auto& child : *children)
            items.push_back(make(Element::Kind::node, element.process, 0, child.node, child.info));
        return items;
    }
    if (info->role == AtspiBridge::Role::pageTab) {
        if (name == ax::subroleAttribute)
            return std::string(ax::tabButtonSubrole);
        if (name == ax::valueAttribute)
            return std::int64_t(info->selected ? 1 : 0);
    }
    if (name != ax::childrenAttribute)
        return std::nullopt;
    // An AT-SPI menu is an item whose only child is the menu itself.
    if (info->role == AtspiBridge::Role::menu)
        return AXElements{make(Element::Kind::menuOfNode, element.process, 0, element.node)};
    auto children = atspi_.childrenWithInfo(element.node);
    if (!children)
        return std::nullopt;
    AXElements items;
    for (auto& child : *children) {
        auto kind = Element::Kind::node;
        // Below an item, a menu is that item's submenu.
        if (info->role == AtspiBridge::Role::menuItem && child.info &&
            child.info->role == AtspiBridge::Role::menu)
            kind = Element::Kind::menuOfNode;
        items.push_back(make(kind, element.process, 0, child.node, child.info));
    }
    return items;
}

// The one change supported is setting minimized to false on a window; minimizing is refused. A
// window that is not minimized already has the wanted state, so that counts as success.
bool LinuxAccessibility::setAttributeValue(const AXElementRef& element, std::string_view attribute,
                                           const AXValue& value) {
    auto* own = dynamic_cast<const Element*>(element.get());
    auto* minimized = std::get_if<bool>(&value);
    if (!own || own->kind != Element::Kind::window || attribute != ax::minimizedAttribute ||
        !minimized || *minimized)
        return false;
    auto window = this->window(own->process, own->window);
    if (!window)
        return false;
    // Mapping an iconic window asks the window manager to show it again.
    if (window->minimized) {
        clients()->mapWindow(own->window);
        // XCB buffers requests; without a flush the window could stay iconic until something else
        // is sent.
        clients()->flush();
    }
    return true;
}

// Windows can be raised and nodes pressed; other pairs give false. True for a raise means the
// requests were sent, not that the window manager obeyed.
bool LinuxAccessibility::performAction(const AXElementRef& element, std::string_view action) {
    auto* own = dynamic_cast<const Element*>(element.get());
    if (!own)
        return false;
    if (own->kind == Element::Kind::window && action == ax::raiseAction) {
        auto window = this->window(own->process, own->window);
        if (!window)
            return false;
        // The switch of desktop is sent before the activation, so the window's desktop is asked
        // for first. It is left out when either desktop is unknown, both are the same or the
        // window is on all of them.
        auto desktop = window->client.desktop;
        if (desktop && *desktop != allDesktops && window->currentDesktop &&
            *desktop != *window->currentDesktop)
            clients()->requestCurrentDesktop(*desktop);
        clients()->requestActiveWindow(own->window);
        clients()->flush();
        return true;
    }
    if (own->kind == Element::Kind::node && action == ax::pressAction)
        return atspi_.press(own->node);
    return false;
}

} // namespace platform::linux_desktop
