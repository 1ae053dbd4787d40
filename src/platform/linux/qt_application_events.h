#pragma once

#include <memory>

class QObject;

namespace platform {
class NotificationCenter;
}

namespace platform::linux_desktop {

// Posts the application's activation on the notification centre when Qt's application state
// turns active (a window of the program got the focus).
class QtApplicationEvents {
public:
    explicit QtApplicationEvents(NotificationCenter& center);
    ~QtApplicationEvents();
    QtApplicationEvents(const QtApplicationEvents&) = delete;
    QtApplicationEvents& operator=(const QtApplicationEvents&) = delete;

private:
    std::unique_ptr<QObject> context_;
};

} // namespace platform::linux_desktop
