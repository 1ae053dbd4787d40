#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QWidget>

#include "platform/input/event_modifiers.h"

namespace platform::linux_desktop {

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

} // namespace platform::linux_desktop
