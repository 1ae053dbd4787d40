/*
 * Paints round buttons by hand: a circle in palette colours, then the icon or, without one, the
 * button's text. Both classes take the same square size, measured from a plain tool button showing
 * "?", so they match side by side. A click runs the onPress callback, which may be left empty.
 */
#include "settings/views/corner_buttons.h"

#include <QApplication>
#include <QPainter>
#include <cmath>

#include "settings/views/view_support.h"

namespace settings::views {

namespace {

// The symbol's side: the small font's size in pixels.
int symbolSide() {
    // Points become pixels at 96 per inch, so a 9 point font gives a 12 pixel symbol.
    return static_cast<int>(std::lround(smallControlFont().pointSizeF() * 4.0 / 3.0));
}

} // namespace

int helpButtonSide() {
    // The probe is a real widget, so the first call needs a running QApplication.
    static const int side = [] {
        QToolButton probe;
        probe.setText(QStringLiteral("?"));
        auto hint = probe.sizeHint();
        return std::max(hint.width(), hint.height());
    }();
    return side;
}

RoundImageButton::RoundImageButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onPress)
            onPress();
    });
}

RoundImageButton::RoundImageButton(std::string_view symbolName, const QString& label,
                                   QWidget* parent)
    : RoundImageButton(parent) {
    int side = symbolSide();
    setIcon(symbolImage(symbolName, palette().color(QPalette::ButtonText), devicePixelRatioF()));
    setIconSize(QSize(side, side));
    setAccessibleName(label);
}

QIcon RoundImageButton::symbolImage(std::string_view symbolName, const QColor& color, qreal scale) {
    return symbolIcon(symbolName, symbolSide(), color, scale);
}

QSize RoundImageButton::sizeHint() const {
    return QSize(helpButtonSide(), helpButtonSide());
}

void RoundImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 1 pixel outline inside the widget: at width 20 the path runs from 0.5 to
    // 19.5 and the stroke covers 0 to 20.
    QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(palette().color(isDown() ? QPalette::Mid : QPalette::Button));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawEllipse(circle);
    if (!icon().isNull()) {
        int side = iconSize().width();
        icon().paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side));
    } else if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

HelpButton::HelpButton(QWidget* parent) : RoundImageButton(parent) {
    setText(QStringLiteral("?"));
    // No icon is set here, so paintEvent falls through to drawing this text.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

} // namespace settings::views
