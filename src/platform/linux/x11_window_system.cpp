/*
 * Shows panels on an X11 desktop as pairs of windows, a Qt widget that paints and an input-only X
 * window that takes clicks, and keeps both stacked above docks. The window system holds raw
 * pointers to its peers, which add and remove themselves, and routes X events to the peer whose
 * input window they name; the peer then posts the mouse event to the main queue. Two connections
 * are in play, Qt's and the display's own, so Qt's requests are flushed through before its windows
 * are named on the other. Whether a compositor runs decides if a paint keeps its alpha or turns it
 * into a window shape.
 */
#include "platform/linux/x11_window_system.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>
#include <xcb/xcb.h>

#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_window_server.h"

namespace platform::linux_desktop {

namespace {

// Given to both windows of a panel, the Qt widget and the input window.
const char* const panelTitle = "Pomodeck Revela";

// The selection is per screen: for screen 0 the name is _NET_WM_CM_S0.
std::string compositingSelection(X11Display& x11) {
    return "_NET_WM_CM_S" + std::to_string(x11.screenNumber());
}

// Alpha is dropped, as the contrast calculations below treat colours as opaque.
Color toColor(const QColor& qt) {
    auto rgb = qt.toRgb();
    return Color::srgb(rgb.redF(), rgb.greenF(), rgb.blueF());
}

// Relative luminance of an sRGB colour.
double luminance(const Color& color) {
    // Undoes the sRGB curve, since the weights below apply to linear light: a channel of 0.5
    // becomes about 0.214.
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// The order of the arguments does not matter, because the lighter colour goes on top. Results run
// from 1 for equal luminance to 21 for white on black (1.05 / 0.05); the added 0.05 also keeps the
// divisor above zero.
double contrast(const Color& a, const Color& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One channel of a pixel value, by the visual's mask for it, from 0 to 1.
double channel(unsigned long pixel, unsigned long mask) {
    // Counting the trailing zeros of an empty mask would give a shift as wide as the type, which
    // is undefined.
    if (mask == 0)
        return 0;
    // With mask 0xFF00 and pixel 0x8040 the shift is 8, and 128 / 255 gives about 0.5. Dividing by
    // the shifted mask makes narrower channels, such as 5 bits with a maximum of 31, reach 1 as
    // well.
    auto shift = std::countr_zero(mask);
    return static_cast<double>((pixel & mask) >> shift) / static_cast<double>(mask >> shift);
}

// Makes sure Qt's requests so far have reached the server before this connection refers to
// Qt's windows.
void syncQt() {
    // The server handles one connection's requests in order, so waiting for the reply to any
    // request proves that the earlier ones were handled. The focus itself is of no interest, and
    // the reply is freed unread.
    if (auto* connection = qtX11Connection())
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Holds no drawing state of its own. The peer owns the widget and destroys it in its destructor,
// so the reference stays valid for as long as a paint event can come.
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(X11PanelPeer& peer) : peer_(peer) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(panelTitle);
    }

protected:
    void paintEvent(QPaintEvent*) override { peer_.paint(*this); }

private:
    X11PanelPeer& peer_;
};

} // namespace

X11PanelPeer::X11PanelPeer(Panel& panel, X11WindowSystem& system)
    : panel_(panel), system_(system), widget_(std::make_unique<PanelWidget>(*this)) {
    // Registers before any window exists; the destructor undoes it, so the system's raw pointer
    // never outlives the peer.
    system_.add(this);
    // Asking for the id makes Qt create the native window now, so the properties and shape below
    // have something to apply to.
    widget_->winId();
    Display* display = system_.x11().display();
    if (display) {
        syncQt();
        Window output = outputWindow();
        system_.x11().checked("preparing a panel's windows", [&] {
            // Xlib takes 32-bit property data as an array of long, even where long has 64 bits.
            // All ones is the EWMH value for a window on all desktops.
            long everyDesktop = 0xFFFFFFFF;
            XChangeProperty(display, output, system_.x11().atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&everyDesktop), 1);
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            attributes.event_mask = ButtonPressMask | EnterWindowMask;
            // An InputOnly window must have depth and border width 0. It starts as one pixel and
            // unmapped; place() gives it its size and updateInput() maps it.
            input_ = XCreateWindow(display, system_.x11().root(), 0, 0, 1, 1, 0, 0, InputOnly,
                                   CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
            XStoreName(display, input_, panelTitle);
        });
        // Nothing shows until the first paint has shaped the window.
        if (system_.x11().hasShape() && !system_.isComposited())
            applyShape({});
    }
    place();
}

X11PanelPeer::~X11PanelPeer() {
    // Leaves the list first, so that no event or redraw is sent to a peer that is being taken
    // apart.
    system_.remove(this);
    if (input_ != None && system_.x11().display())
        system_.x11().checked("removing a panel's input window",
                              [&] { XDestroyWindow(system_.x11().display(), input_); });
    // Destroyed here rather than with the members, so that the peer is still whole while the
    // widget goes.
    widget_.reset();
}

Window X11PanelPeer::outputWindow() const {
    return static_cast<Window>(widget_->winId());
}

void X11PanelPeer::place() {
    Rect qt = desktop::fromScreen(panel_.frame());
    // X windows cannot have a zero width or height, hence the minimum of 1.
    QRect rounded(static_cast<int>(std::lround(qt.x)), static_cast<int>(std::lround(qt.y)),
                  std::max(1, static_cast<int>(std::lround(qt.width))),
                  std::max(1, static_cast<int>(std::lround(qt.height))));
    widget_->setGeometry(rounded);
    if (Display* display = system_.x11().display(); display && input_ != None) {
        double ratio = desktop::pixelRatio();
        system_.x11().checked("moving a panel's input window", [&] {
            // Scales the rounded rectangle, not the panel's frame, so that the input window
            // follows the widget as placed. At a ratio of 1.5, a width of 101 becomes 151.5 and
            // rounds to 152.
            XMoveResizeWindow(display, input_, static_cast<int>(std::lround(rounded.x() * ratio)),
                              static_cast<int>(std::lround(rounded.y() * ratio)),
                              static_cast<unsigned>(std::lround(rounded.width() * ratio)),
                              static_cast<unsigned>(std::lround(rounded.height() * ratio)));
        });
    }
}

// Maps or unmaps the input window only when the wanted state differs from inputMapped_, so it can
// be called after any change that might matter. Being mapped raised, the window ends up above the
// panel.
void X11PanelPeer::updateInput() {
    Display* display = system_.x11().display();
    if (!display || input_ == None)
        return;
    bool wanted = panel_.isVisible() && !panel_.ignoresMouseEvents();
    if (wanted == inputMapped_)
        return;
    system_.x11().checked(
        wanted ? "showing a panel's input window" : "hiding a panel's input window", [&] {
            if (wanted)
                XMapRaised(display, input_);
            else
                XUnmapWindow(display, input_);
        });
    inputMapped_ = wanted;
}

void X11PanelPeer::raise() {
    Display* display = system_.x11().display();
    if (!display || !panel_.isVisible())
        return;
    system_.x11().checked("raising a panel", [&] {
        // The order counts: children are stacked relative to this window once it is on top, and
        // this panel's input window goes last, above those of its children.
        XRaiseWindow(display, outputWindow());
        orderChildren();
        if (inputMapped_)
            XRaiseWindow(display, input_);
    });
}

void X11PanelPeer::orderChildren() {
    Display* display = system_.x11().display();
    if (!display)
        return;
    for (auto& child : panel_.childWindows()) {
        auto* peer = system_.peerOf(*child);
        if (!peer)
            continue;
        XWindowChanges changes{};
        changes.sibling = outputWindow();
        // Placed directly against the parent's window, so the server keeps the pair adjacent
        // without raising the child over unrelated windows.
        changes.stack_mode = child->orderingInParent() == WindowOrderingMode::below ? Below : Above;
        XConfigureWindow(display, peer->outputWindow(), CWSibling | CWStackMode, &changes);
        if (peer->inputMapped_)
            XRaiseWindow(display, peer->input_);
    }
}

void X11PanelPeer::panelChanged(PanelAspect aspect) {
    switch (aspect) {
    case PanelAspect::frame:
        place();
        widget_->update();
        break;
    case PanelAspect::ordering:
        if (panel_.isVisible()) {
            widget_->show();
            // The widget belongs to Qt's connection; raise() then works on the other one, which
            // could otherwise overtake the request to show it.
            syncQt();
            raise();
            // Raising the child alone would put it over its parent whatever its ordering, so the
            // parent is raised again and restacks its children.
            if (auto* parent = panel_.parentWindow())
                if (auto* peer = system_.peerOf(*parent))
                    peer->raise();
        } else {
            widget_->hide();
        }
        // Runs for both showing and hiding, since a hidden panel must not keep catching clicks.
        updateInput();
        break;
    case PanelAspect::ignoresMouseEvents:
        updateInput();
        break;
    case PanelAspect::childWindows:
        syncQt();
        raise();
        break;
    case PanelAspect::display:
    case PanelAspect::contentView:
    case PanelAspect::backgroundColor:
        widget_->update();
        break;
    default:
        break;
    }
}

void X11PanelPeer::redraw() {
    widget_->update();
}

void X11PanelPeer::compositingChanged() {
    // Until the next paint shapes it, an unshaped window would show black where it is clear.
    if (system_.x11().hasShape() && !system_.isComposited())
        applyShape({});
    widget_->update();
}

// Coordinates are in the window's X11 pixels. An empty list is a valid shape that hides the window
// entirely, which is not the same as having no shape.
void X11PanelPeer::applyShape(const std::vector<ShapeRect>& rectangles) {
    Display* display = system_.x11().display();
    if (!display || !system_.x11().hasShape())
        return;
    // The comparison counts only while a shape is set: an empty shape_ with shaped_ false means
    // unshaped, and an empty list must then still be sent.
    if (shaped_ && rectangles == shape_)
        return;
    std::vector<XRectangle> x;
    for (auto& r : rectangles)
        x.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                     static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
    system_.x11().checked("shaping a panel", [&] {
        XShapeCombineRectangles(display, outputWindow(), ShapeBounding, 0, 0, x.data(),
                                static_cast<int>(x.size()), ShapeSet, Unsorted);
    });
    shape_ = rectangles;
    shaped_ = true;
}

void X11PanelPeer::paint(QWidget& widget) {
    double ratio = widget.devicePixelRatioF();
    // Sized in device pixels, so that one bitmap pixel is one window pixel and the runs found
    // below can serve as shape rectangles.
    Bitmap bitmap(static_cast<int>(std::lround(widget.width() * ratio)),
                  static_cast<int>(std::lround(widget.height() * ratio)));
    Canvas canvas(bitmap, ratio);
    // Without the shape extension there is no substitute for alpha, so the panel is painted as if
    // composited.
    bool composited = system_.isComposited() || !system_.x11().hasShape();
    drawPanel(panel_, canvas, composited);
    if (!composited) {
        // Without a compositor only shape gives transparency: the pixels painted at least half
        // over show, opaque.
        std::vector<ShapeRect> rectangles;
        for (int row = 0; row < bitmap.height; ++row) {
            int start = -1;
            // Goes one column past the end to close a run that touches the right edge. In a row of
            // width 4 with alphas 0, 200, 255, 255, the run starts at column 1 and column 4
            // records {1, row, 3, 1}.
            for (int column = 0; column <= bitmap.width; ++column) {
                bool painted = column < bitmap.width && bitmap.alpha(column, row) >= 128;
                if (painted) {
                    auto* p = bitmap.pixel(column, row);
                    // The channels are premultiplied, so making the pixel opaque means dividing
                    // the alpha out: 64 at alpha 128 becomes 127. Alpha is at least 128 here, so
                    // the divisor is never zero.
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::min(255, p[c] * 255 / p[3]));
                    p[3] = 255;
                    if (start < 0)
                        start = column;
                } else {
                    if (start >= 0)
                        rectangles.push_back({start, row, column - start, 1});
                    start = -1;
                    if (column < bitmap.width)
                        std::fill_n(bitmap.pixel(column, row), 4, 0);
                }
            }
        }
        // Applied before the image is drawn; rows with no painted pixels add nothing, so they stay
        // outside the window's shape.
        applyShape(rectangles);
    } else if (shaped_) {
        if (Display* display = system_.x11().display())
            system_.x11().checked("removing a panel's shape", [&] {
                // A mask of None removes the bounding shape and makes the window a full rectangle
                // again, with alpha left to the compositor.
                XShapeCombineMask(display, outputWindow(), ShapeBounding, 0, 0, None, ShapeSet);
            });
        shaped_ = false;
        shape_.clear();
    }
    // The image wraps the bitmap's memory without copying, so the bitmap must live until the
    // drawing is done.
    QImage image(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                 QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&widget);
    // Replaces the old pixels, alpha included; blending over them would let earlier paints show
    // through clear areas.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image);
}

void X11PanelPeer::handleButton(unsigned button, int x, int y) {
    if (button != Button1 && button != Button3)
        return;
    // Give up the click's implicit grab so that a menu opened by the press can grab the pointer.
    if (Display* display = system_.x11().display()) {
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
    std::weak_ptr<Panel> weak = panel_.weak_from_this();
    bool right = button == Button3;
    double ratio = desktop::pixelRatio();
    // X counts y down from the top in pixels, the panel up from the bottom in points. With a ratio
    // of 2 and a height of 24, a press at y 10 lands at 24 - 5 = 19.
    MouseEvent mouse{{x / ratio, panel_.frame().height - y / ratio}};
    // The press may run a menu's own event loop; not from inside the X event dispatch.
    system_.queue().post([weak, right, mouse] {
        // The panel may have been closed, hidden or changed between the post and this call, so its
        // state is checked afresh and the peer itself is not captured.
        auto panel = weak.lock();
        if (!panel || !panel->isVisible() || panel->ignoresMouseEvents() || !panel->contentView())
            return;
        if (right)
            panel->contentView()->rightMouseDown(mouse);
        else
            panel->contentView()->mouseDown(mouse);
    });
}

void X11PanelPeer::handleEnter(int x, int y) {
    std::weak_ptr<Panel> weak = panel_.weak_from_this();
    double ratio = desktop::pixelRatio();
    MouseEvent mouse{{x / ratio, panel_.frame().height - y / ratio}};
    system_.queue().post([weak, mouse] {
        auto panel = weak.lock();
        if (!panel || !panel->isVisible() || panel->ignoresMouseEvents() || !panel->contentView())
            return;
        panel->contentView()->mouseEntered(mouse);
    });
}

X11WindowSystem::X11WindowSystem(X11Display& x11, X11WindowServer& server, MainQueue& queue)
    : x11_(x11), server_(server), queue_(queue) {
    // Docks that are raised or moved can cover the panels, so these are put back on top before
    // they are repainted.
    server_.setDocksChangedHandler([this] {
        restack();
        // A panel may draw in the colours of the dock beneath.
        redrawAll();
    });
    watchCompositing();
    listener_ = x11_.addListener([this](XEvent& event) {
        if (fixesEvent_ >= 0 && event.type == fixesEvent_ + XFixesSelectionNotify) {
            compositingChanged();
            return;
        }
        if (event.type == EnterNotify) {
            // Also as a grab ends with the pointer over the panel: a menu closed over it.
            if (event.xcrossing.mode == NotifyGrab)
                return;
            for (auto* peer : peers_)
                if (peer->inputWindow() == event.xcrossing.window) {
                    // Handlers post their work instead of running it, so peers_ does not change
                    // during the loop.
                    peer->handleEnter(event.xcrossing.x, event.xcrossing.y);
                    return;
                }
            return;
        }
        if (event.type != ButtonPress)
            return;
        for (auto* peer : peers_)
            if (peer->inputWindow() == event.xbutton.window) {
                peer->handleButton(event.xbutton.button, event.xbutton.x, event.xbutton.y);
                return;
            }
    });
}

void X11WindowSystem::watchCompositing() {
    composited_ = x11_.hasCompositingManager();
    Display* display = x11_.display();
    int event, error;
    if (!display || !XFixesQueryExtension(display, &event, &error))
        return;
    // A compositing manager owns the selection while it runs.
    bool watched = x11_.checked("watching for a compositing manager", [&] {
        // The client must announce its XFixes version before it uses other requests of the
        // extension.
        int major = 1, minor = 0;
        XFixesQueryVersion(display, &major, &minor);
        XFixesSelectSelectionInput(
            display, x11_.root(), x11_.atom(compositingSelection(x11_).c_str()),
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                XFixesSelectionClientCloseNotifyMask);
    });
    if (watched)
        fixesEvent_ = event;
    // One may have come since the first look.
    composited_ = x11_.hasCompositingManager();
}

void X11WindowSystem::compositingChanged() {
    bool now = x11_.hasCompositingManager();
    // One manager may hand over to another; the answer is then the same and no panel needs a
    // repaint.
    if (now == composited_)
        return;
    composited_ = now;
    for (auto* peer : peers_)
        peer->compositingChanged();
}

X11WindowSystem::~X11WindowSystem() {
    // Both callbacks capture this, so they are taken back before the object goes.
    server_.setDocksChangedHandler({});
    x11_.removeListener(listener_);
}

std::unique_ptr<PanelPeer> X11WindowSystem::makePanelPeer(Panel& panel) {
    return std::make_unique<X11PanelPeer>(panel, *this);
}

Color X11WindowSystem::menuBarTextColor(const Rect& area) {
    auto palette = QGuiApplication::palette();
    Color text = toColor(palette.color(QPalette::WindowText));
    Color window = toColor(palette.color(QPalette::Window));
    Rect at = desktop::toWindowServer(desktop::fromScreen(area));
    // The bar is chosen by the middle of the area, so an area that sticks out slightly over an
    // edge still matches.
    Point middle{at.x + at.width / 2, at.y + at.height / 2};
    for (auto& bar : server_.menuBars()) {
        // A bar that is not a dock has no window whose pixels could be read.
        if (!bar.bounds.contains(middle) || !server_.isDock(bar.id))
            continue;
        auto background = dockBackground(bar.id);
        if (!background)
            break;
        // On a tie the ordinary text colour stays. With black text, a white window colour and a
        // background of luminance 0.01, the ratios are 17.5 for white and 1.2 for black, so white
        // is returned.
        return contrast(window, *background) > contrast(text, *background) ? window : text;
    }
    return text;
}

std::optional<Color> X11WindowSystem::dockBackground(XWindow dock) {
    Display* display = x11_.display();
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes;
    XImage* image = nullptr;
    x11_.checked("reading a panel's pixels", [&] {
        // Pixels can be read only from a viewable window. A non-null image therefore also means
        // that the attributes were filled in, which the code below relies on.
        if (XGetWindowAttributes(display, dock, &attributes) && attributes.map_state == IsViewable)
            image = XGetImage(display, dock, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    });
    if (!image)
        return std::nullopt;
    // A panel is mostly its background; a few of the pixels may be this program's own panels.
    std::unordered_map<unsigned long, int> counts;
    unsigned long common = 0;
    int most = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            auto pixel = XGetPixel(image, x, y);
            // Tracks the leader while counting, so no second pass over the map is needed; on a tie
            // the colour that reached the count first stays.
            if (int n = ++counts[pixel]; n > most) {
                most = n;
                common = pixel;
            }
        }
    Visual* visual = attributes.visual;
    XDestroyImage(image);
    // Only a TrueColor visual's masks turn a pixel straight into a colour; in an indexed visual
    // the pixel is a colormap entry.
    if (most == 0 || !visual || visual->c_class != TrueColor)
        return std::nullopt;
    return Color::srgb(channel(common, visual->red_mask), channel(common, visual->green_mask),
                       channel(common, visual->blue_mask));
}

void X11WindowSystem::remove(X11PanelPeer* peer) {
    std::erase(peers_, peer);
}

// Compares addresses, so it finds the peer of this very panel, or null when the panel has none
// here.
X11PanelPeer* X11WindowSystem::peerOf(const Panel& panel) const {
    for (auto* peer : peers_)
        if (&peer->panel() == &panel)
            return peer;
    return nullptr;
}

void X11WindowSystem::redrawAll() {
    for (auto* peer : peers_)
        peer->redraw();
}

void X11WindowSystem::restack() {
    // Children are skipped because raise() on the parent orders them; raising them separately
    // could lift one over its parent.
    for (auto* peer : peers_)
        if (!peer->panel().parentWindow())
            peer->raise();
}

} // namespace platform::linux_desktop
