#pragma once

#include <QToolButton>
#include <functional>

namespace settings::views {

// The side of the round help button, measured once per process; the round image button is a
// square as wide.
int helpButtonSide();

// A round button that runs its action when pressed.
class RoundButton : public QToolButton {
    Q_OBJECT
public:
    explicit RoundButton(QWidget* parent = nullptr);
    std::function<void()> onPress;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The read-me button: a round "?".
RoundButton* makeHelpButton(QWidget* parent);
// The bug-report button: a round button with the ladybug symbol, no text.
RoundButton* makeRoundImageButton(std::string_view symbolName, const QString& label,
                                  QWidget* parent);

} // namespace settings::views
