#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/screens.h"
#include "platform/geometry.h"
#include "platform/notification_center.h"

class QObject;
class QScreen;

namespace platform::linux_desktop {

// Conversions between Qt's desktop coordinates (device-independent pixels, origin at the top
// left, y downward) and the program's: screen coordinates with the origin at the bottom-left
// corner of the first screen, y upward, and the window server's space, with the origin at the
// first screen's top-left corner, y downward. X11 pixels are Qt's times the pixel ratio.
namespace desktop {
// The screens, the primary one first.
// Rectangles in Qt's coordinates are held as Rect too, with y downward.
std::vector<QScreen*> orderedScreens();
Rect geometry(QScreen* screen);
Rect primaryGeometry();
double pixelRatio();
Rect toScreen(const Rect& qt);
Rect fromScreen(const Rect& screen);
Rect toWindowServer(const Rect& qt);
// An X11 root position to screen coordinates.
Point pointToScreen(double nativeX, double nativeY);
} // namespace desktop

// Qt's screens; adding, removing or moving one posts the screen-parameters notification on the
// given centre.
class QtScreens : public Screens {
public:
    explicit QtScreens(NotificationCenter& center);
    ~QtScreens() override;
    std::vector<Rect> frames() const override;
    double backingScaleFactor() const override;

private:
    void watch(QScreen* screen);
    void changed();
    NotificationCenter& center_;
    std::unique_ptr<QObject> context_;
};

} // namespace platform::linux_desktop
