/*
 * Converts between Qt's desktop coordinates and the program's, and reports changes of the screens.
 * The conversions are all made against the primary screen's rectangle, read anew at each call, so
 * nothing has to be refreshed when that screen changes. QtScreens builds its frames from these
 * helpers and turns Qt's screen signals into one notification. Without a running QGuiApplication
 * there are no screens, the primary rectangle is empty and the ratio is 1.
 */
#include "platform/linux/qt_screens.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

namespace platform::linux_desktop {

namespace desktop {

std::vector<QScreen*> orderedScreens() {
    std::vector<QScreen*> result;
    if (!qGuiApp)
        return result;
    auto* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.push_back(primary);
    for (auto* screen : QGuiApplication::screens())
        if (screen != primary)
            result.push_back(screen);
    return result;
}

Rect geometry(QScreen* screen) {
    QRect g = screen->geometry();
    return {static_cast<double>(g.x()), static_cast<double>(g.y()), static_cast<double>(g.width()),
            static_cast<double>(g.height())};
}

Rect primaryGeometry() {
    auto* primary = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary ? geometry(primary) : Rect();
}

double pixelRatio() {
    auto* primary = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary ? primary->devicePixelRatio() : 1.0;
}

// On a 1920 by 1080 primary screen at the origin, {100, 50, 300, 200} has its lower edge at 250
// and becomes {100, 830, 300, 200}.
Rect toScreen(const Rect& qt) {
    Rect primary = primaryGeometry();
    return {qt.x - primary.x, primary.maxY() - qt.maxY(), qt.width, qt.height};
}

// The inverse of toScreen(): {100, 830, 300, 200} has its upper edge at 1030 and goes back to y
// 50.
Rect fromScreen(const Rect& screen) {
    Rect primary = primaryGeometry();
    return {primary.x + screen.x, primary.maxY() - screen.maxY(), screen.width, screen.height};
}

Rect toWindowServer(const Rect& qt) {
    Rect primary = primaryGeometry();
    return {qt.x - primary.x, qt.y - primary.y, qt.width, qt.height};
}

// The ratio is divided out before the flip. With ratio 2 and a primary screen 1080 high at the
// origin, the native point (3000, 400) becomes (1500, 880).
Point pointToScreen(double nativeX, double nativeY) {
    double ratio = pixelRatio();
    Rect primary = primaryGeometry();
    return {nativeX / ratio - primary.x, primary.maxY() - nativeY / ratio};
}

} // namespace desktop

QtScreens::QtScreens(NotificationCenter& center)
    : center_(center), context_(std::make_unique<QObject>()) {
    if (!qGuiApp)
        return;
    for (auto* screen : QGuiApplication::screens())
        watch(screen);
    // The receiver of the connections: they end when it is destroyed with this object, so no later
    // signal calls into a dead QtScreens.
    auto* context = context_.get();
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context, [this] { changed(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context,
                     [this] { changed(); });
}

QtScreens::~QtScreens() = default;

// A removed screen needs no counterpart to this, as its connection goes when the QScreen is
// deleted.
void QtScreens::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { changed(); });
}

void QtScreens::changed() {
    center_.post(screenParametersChangedNotification);
}

std::vector<Rect> QtScreens::frames() const {
    std::vector<Rect> result;
    for (auto* screen : desktop::orderedScreens())
        result.push_back(desktop::toScreen(desktop::geometry(screen)));
    return result;
}

double QtScreens::backingScaleFactor() const {
    return desktop::pixelRatio();
}

} // namespace platform::linux_desktop
