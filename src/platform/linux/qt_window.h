#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/window.h"

namespace platform::linux_desktop {

class QtWindowWidget;

// Content made of a Qt widget of the program's own (such as the settings views), made when the
// window first shows it. The window owns the widget.
class WidgetContent : public WindowContent {
public:
    explicit WidgetContent(std::function<std::unique_ptr<QWidget>()> make)
        : make_(std::move(make)) {}
    std::unique_ptr<QWidget> makeWidget() const { return make_ ? make_() : nullptr; }

private:
    std::function<std::unique_ptr<QWidget>()> make_;
};

// A titled window as a decorated top-level Qt window (a QMainWindow, whose menu bar shows the
// window's menus). A scrolling text is a QTextBrowser over a QFrame line and a QLabel.
class QtTitledWindows;

class QtWindowPeer : public WindowPeer {
public:
    QtWindowPeer(Window& window, QtTitledWindows& system);
    ~QtWindowPeer() override;
    void windowChanged(WindowAspect aspect) override;

    QWidget& widget();

private:
    void place();
    void updateSizeLimits();

    Window& window_;
    QtTitledWindows& system_;
    std::unique_ptr<QtWindowWidget> widget_;
};

class QtTitledWindows : public TitledWindowSystem {
public:
    std::unique_ptr<WindowPeer> makeWindowPeer(Window& window) override;
    // The Qt widget of a window made here; null for another window.
    QWidget* widgetOf(const Window& window) const;

private:
    friend class QtWindowPeer;
    std::map<const Window*, QtWindowPeer*> peers_;
};

} // namespace platform::linux_desktop
