#include "settings/views/corner_buttons.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionToolButton>

#include "settings/views/view_support.h"

namespace settings::views {

int helpButtonSide() {
    static const int side = [] {
        QToolButton probe;
        probe.setText(QStringLiteral("?"));
        auto hint = probe.sizeHint();
        return std::max(hint.width(), hint.height());
    }();
    return side;
}

RoundButton::RoundButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onPress)
            onPress();
    });
}

QSize RoundButton::sizeHint() const {
    return QSize(helpButtonSide(), helpButtonSide());
}

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(isDown() ? QPalette::Mid : QPalette::Button);
    painter.setBrush(fill);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawEllipse(circle);
    if (!icon().isNull()) {
        int side = iconSize().width();
        QRect target((width() - side) / 2, (height() - side) / 2, side, side);
        icon().paint(&painter, target);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

RoundButton* makeHelpButton(QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setText(QStringLiteral("?"));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    return button;
}

RoundButton* makeRoundImageButton(std::string_view symbolName, const QString& label,
                                  QWidget* parent) {
    auto* button = new RoundButton(parent);
    // The symbol at the small font's size, in the button's text colour.
    double pointSize = smallControlFont().pointSizeF();
    int side = static_cast<int>(std::lround(pointSize * 4.0 / 3.0));
    button->setIcon(symbolIcon(symbolName, side, button->palette().color(QPalette::ButtonText),
                               button->devicePixelRatioF()));
    button->setIconSize(QSize(side, side));
    button->setAccessibleName(label);
    return button;
}

} // namespace settings::views
