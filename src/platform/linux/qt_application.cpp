#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>
#include <X11/Xlib.h>
#include <filesystem>

#include "platform/defaults/bundle.h"
#include "platform/desktop/screens.h"
#include "platform/input/event_modifiers.h"
#include "platform/linux/qt_images.h"
#include "platform/linux/x11_display.h"
#include "platform/notification_center.h"
#include "platform/ui/window.h"

namespace platform::linux_desktop {

namespace {

// Posts the window notifications for the events of top-level widgets. It reacts to those
// events alone, never to a pass of the event loop, so an idle program posts nothing.
class WindowEventWatcher : public QObject {
public:
    // Filtering on the application object sees the events of all its objects on the main thread,
    // so windows created later need no registration.
    explicit WindowEventWatcher(NotificationCenter& center) : center_(center) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        center_.post(applicationDidBecomeActiveNotification);
                });
    }
    ~WindowEventWatcher() override {
        // qApp is null once the application object is gone, and there is then no filter to remove.
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange &&
            type != QEvent::Close)
            return false;
        // Child widgets get show and hide events too; only windows count. The widget check must
        // come before the cast.
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        center_.post(type == QEvent::Close ? windowWillCloseNotification
                                           : windowDidUpdateNotification);
        // False lets the event go on to its widget, so the notifications are posted before the
        // widget itself has handled it.
        return false;
    }

private:
    NotificationCenter& center_;
};

// Popups, tooltips and tool windows have other window types and fail the first test; frameless
// windows and those that bypass the window manager fail the second.
bool isTitled(const QWidget& widget) {
    auto type = widget.windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    auto flags = widget.windowFlags();
    return !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

// A window that activation raises: not a menu, a tooltip, or one of the program's panels over the
// desktop's bars, whose stacking among themselves the window system keeps.
bool comesForward(const QWidget& widget) {
    auto type = widget.windowType();
    return type != Qt::Popup && type != Qt::ToolTip &&
           !(widget.windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

std::string infoText(const Bundle& bundle, std::string_view key) {
    auto value = bundle.objectForInfoDictionaryKey(key);
    if (value && value->asString())
        return *value->asString();
    return {};
}

// The bundle's icon: "CFBundleIconFile", an SVG in its icons folder.
std::optional<std::filesystem::path> iconFile(const Bundle& bundle) {
    std::string base = infoText(bundle, "CFBundleIconFile");
    if (base.ends_with(".svg"))
        base.resize(base.size() - 4);
    if (base.empty() || base.find('/') != std::string::npos)
        return std::nullopt;
    return bundle.urlForResource("icons/" + base, "svg");
}

// Activates the next top-level window shown, once.
class NextWindowActivator : public QObject {
public:
    ~NextWindowActivator() override {
        if (armed_ && qApp)
            qApp->removeEventFilter(this);
    }
    void arm() {
        if (!armed_)
            qApp->installEventFilter(this);
        armed_ = true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !comesForward(*widget))
            return false;
        qApp->removeEventFilter(this);
        armed_ = false;
        widget->raise();
        widget->activateWindow();
        return false;
    }

private:
    bool armed_ = false;
};

} // namespace

// Translates bit by bit, so Shift with Super gives shift | command. Caps Lock, Num Lock and the
// mouse button bits are dropped.
std::uint64_t modifiersOfXState(unsigned state) {
    std::uint64_t flags = 0;
    if (state & ShiftMask)
        flags |= event_modifier::shift;
    if (state & ControlMask)
        flags |= event_modifier::control;
    if (state & Mod1Mask)
        flags |= event_modifier::option;
    if (state & Mod4Mask)
        flags |= event_modifier::command;
    return flags;
}

QtApplication::QtApplication(NotificationCenter& center, X11Display& x11, const Bundle& bundle)
    : watcher_(std::make_unique<WindowEventWatcher>(center)), x11_(x11),
      activator_(std::make_unique<NextWindowActivator>()) {
    // Every window of the program, alerts included, carries its icon to the desktop's task list.
    if (auto file = iconFile(bundle))
        QApplication::setWindowIcon(QIcon(QString::fromStdString(file->string())));
}

// Defined here because the header only declares QObject, and unique_ptr needs the whole type to
// delete it.
QtApplication::~QtApplication() = default;

void QtApplication::activate() {
    QWidget* last = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && comesForward(*widget)) {
            widget->raise();
            last = widget;
        }
    if (last)
        last->activateWindow();
    else
        static_cast<NextWindowActivator*>(activator_.get())->arm();
}

bool QtApplication::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtApplication::terminate() {
    QCoreApplication::quit();
}

std::int32_t QtApplication::processIdentifier() const {
    return static_cast<std::int32_t>(QCoreApplication::applicationPid());
}

std::uint64_t QtApplication::modifierFlags() const {
    // Asks the X server, so keys pressed while another client had the focus count too.
    Display* display = x11_.display();
    if (!display)
        return 0;
    ::Window root, child;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    // Only the mask is used; the other results are required by the call. The mask starts at 0, so
    // it reads as no modifiers if nothing is written to it.
    XQueryPointer(display, x11_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return modifiersOfXState(mask);
}

std::optional<Image> QtApplication::applicationIconImage() {
    double scale = screens().backingScaleFactor();
    if (icon_ && icon_->first == scale)
        return icon_->second;
    icon_.emplace(scale, std::nullopt);
    auto file = iconFile(mainBundle());
    if (!file)
        return std::nullopt;
    QIcon icon(QString::fromStdString(file->string()));
    int pixels = static_cast<int>(16 * scale);
    auto image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
    if (image.isNull())
        return std::nullopt;
    icon_->second = imageFromQImage(image, scale);
    return icon_->second;
}

std::vector<WindowState> QtApplication::windows() const {
    std::vector<WindowState> states;
    for (auto* widget : QApplication::topLevelWidgets()) {
        // Qt still calls a minimised window visible, so it is taken out of the visible state below
        // and reported as minimised alone. A hidden window is neither.
        bool minimized = widget->isMinimized() && widget->isVisible();
        std::uint64_t style = 0;
        if (isTitled(*widget))
            style = window_style::titled | window_style::closable | window_style::miniaturizable;
        states.push_back({style, widget->isVisible() && !minimized, minimized});
    }
    return states;
}

void QtApplication::orderFrontStandardAboutPanel() {
    if (!aboutPanel_) {
        auto name = infoText(mainBundle(), "CFBundleName");
        if (name.empty())
            name = "Pomodeck Revela";
        auto version = infoText(mainBundle(), "CFBundleShortVersionString");
        auto build = infoText(mainBundle(), "CFBundleVersion");
        QString text = QString::fromStdString(name);
        if (!version.empty()) {
            text += QStringLiteral("\nVersion ") + QString::fromStdString(version);
            if (!build.empty())
                text += QStringLiteral(" (") + QString::fromStdString(build) + QStringLiteral(")");
        }
        auto panel = std::make_unique<QMessageBox>(
            QMessageBox::NoIcon, QStringLiteral("About ") + QString::fromStdString(name), text);
        panel->setModal(false);
        if (auto file = iconFile(mainBundle()))
            panel->setIconPixmap(QIcon(QString::fromStdString(file->string()))
                                     .pixmap(QSize(64, 64), panel->devicePixelRatioF()));
        aboutPanel_ = std::move(panel);
    }
    aboutPanel_->show();
    aboutPanel_->raise();
    aboutPanel_->activateWindow();
}

} // namespace platform::linux_desktop
