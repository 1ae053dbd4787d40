#pragma once

#include <QToolButton>
#include <functional>
#include <string_view>

namespace settings::views {

// The side of the round help button, measured once per process; the round image button is a
// square as wide.
int helpButtonSide();

// A round image-only button that runs its action when pressed, a square of the help button's
// side whatever room the layout offers.
class RoundImageButton : public QToolButton {
    Q_OBJECT
public:
    // The symbol at the small font's size; no image when there is no such symbol.
    RoundImageButton(std::string_view symbolName, const QString& label, QWidget* parent = nullptr);
    std::function<void()> onPress;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QIcon symbolImage(std::string_view symbolName, const QColor& color, qreal scale);

protected:
    explicit RoundImageButton(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
};

// The round "?" button.
class HelpButton : public RoundImageButton {
    Q_OBJECT
public:
    explicit HelpButton(QWidget* parent = nullptr);
};

} // namespace settings::views
