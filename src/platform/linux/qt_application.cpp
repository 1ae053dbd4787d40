#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/defaults/bundle.h"
#include "platform/desktop/screens.h"
#include "platform/input/event_modifiers.h"
#include "platform/linux/qt_images.h"
#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

namespace {

// Activates the next top-level window shown, once.
class NextWindowActivator : public QObject {
public:
    void arm() {
        if (!armed_)
            qApp->installEventFilter(this);
        armed_ = true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !(widget->windowFlags() & Qt::ToolTip) &&
                widget->windowType() != Qt::Popup) {
                qApp->removeEventFilter(this);
                armed_ = false;
                widget->raise();
                widget->activateWindow();
            }
        }
        return false;
    }

private:
    bool armed_ = false;
};

} // namespace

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

QtApplication::QtApplication(X11Display& x11)
    : x11_(x11), activator_(std::make_unique<NextWindowActivator>()) {}

QtApplication::~QtApplication() {
    qApp->removeEventFilter(activator_.get());
}

void QtApplication::activate() {
    QWidget* shown = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip &&
            !widget->testAttribute(Qt::WA_X11NetWmWindowTypeDock))
            shown = widget;
    if (shown) {
        shown->raise();
        shown->activateWindow();
    }
    static_cast<NextWindowActivator*>(activator_.get())->arm();
}

bool QtApplication::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtApplication::terminate() {
    QCoreApplication::quit();
}

std::int32_t QtApplication::processIdentifier() const {
    return static_cast<std::int32_t>(::getpid());
}

std::uint64_t QtApplication::modifierFlags() const {
    Display* display = x11_.display();
    if (!display)
        return 0;
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(display, x11_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return modifiersOfXState(mask);
}

std::optional<Image> QtApplication::applicationIconImage() {
    auto name = mainBundle().objectForInfoDictionaryKey("CFBundleIconFile");
    if (!name || !name->asString() || name->asString()->empty())
        return std::nullopt;
    std::string base = *name->asString();
    if (base.ends_with(".svg"))
        base.resize(base.size() - 4);
    if (base.empty() || base.find('/') != std::string::npos)
        return std::nullopt;
    auto file = mainBundle().urlForResource("icons/" + base, "svg");
    if (!file)
        return std::nullopt;
    QIcon icon(QString::fromStdString(file->string()));
    double scale = screens().backingScaleFactor();
    int pixels = static_cast<int>(16 * scale);
    auto image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
    if (image.isNull())
        return std::nullopt;
    return imageFromQImage(image, scale);
}

} // namespace platform::linux_desktop
