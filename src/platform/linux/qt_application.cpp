#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include "platform/defaults/bundle.h"
#include "platform/input/event_modifiers.h"
#include "platform/notification_center.h"
#include "platform/ui/window.h"

namespace platform::linux_desktop {

namespace {

// Posts the window notifications for the events of top-level widgets. It reacts to those
// events alone, never to a pass of the event loop, so an idle program posts nothing.
class WindowEventWatcher : public QObject {
public:
    explicit WindowEventWatcher(NotificationCenter& center) : center_(center) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        center_.post(applicationDidBecomeActiveNotification);
                });
    }
    ~WindowEventWatcher() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange &&
            type != QEvent::Close)
            return false;
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        center_.post(type == QEvent::Close ? windowWillCloseNotification
                                           : windowDidUpdateNotification);
        return false;
    }

private:
    NotificationCenter& center_;
};

bool isTitled(const QWidget& widget) {
    auto type = widget.windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    auto flags = widget.windowFlags();
    return !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

std::string infoText(std::string_view key) {
    auto value = mainBundle().objectForInfoDictionaryKey(key);
    if (value && value->asString())
        return *value->asString();
    return {};
}

} // namespace

QtApplication::QtApplication(NotificationCenter& center)
    : watcher_(std::make_unique<WindowEventWatcher>(center)) {}

QtApplication::~QtApplication() = default;

void QtApplication::activate() {
    QWidget* last = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup) {
            widget->raise();
            last = widget;
        }
    if (last)
        last->activateWindow();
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
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    std::uint64_t flags = 0;
    if (held & Qt::ShiftModifier)
        flags |= event_modifier::shift;
    if (held & Qt::ControlModifier)
        flags |= event_modifier::control;
    if (held & Qt::AltModifier)
        flags |= event_modifier::option;
    if (held & Qt::MetaModifier)
        flags |= event_modifier::command;
    return flags;
}

std::optional<Image> QtApplication::applicationIconImage() {
    return std::nullopt;
}

std::vector<WindowState> QtApplication::windows() const {
    std::vector<WindowState> states;
    for (auto* widget : QApplication::topLevelWidgets()) {
        bool minimized = widget->isMinimized() && widget->isVisible();
        std::uint64_t style = 0;
        if (isTitled(*widget))
            style = window_style::titled | window_style::closable | window_style::miniaturizable;
        states.push_back({style, widget->isVisible() && !minimized, minimized});
    }
    return states;
}

void QtApplication::orderFrontStandardAboutPanel() {
    auto name = infoText("CFBundleName");
    if (name.empty())
        name = "Pomodeck Revela";
    auto version = infoText("CFBundleShortVersionString");
    auto build = infoText("CFBundleVersion");
    QString text = QString::fromStdString(name);
    if (!version.empty()) {
        text += QStringLiteral("\nVersion ") + QString::fromStdString(version);
        if (!build.empty())
            text += QStringLiteral(" (") + QString::fromStdString(build) + QStringLiteral(")");
    }
    auto* panel = new QMessageBox(QMessageBox::NoIcon,
                                  QStringLiteral("About ") + QString::fromStdString(name), text);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setModal(false);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace platform::linux_desktop
