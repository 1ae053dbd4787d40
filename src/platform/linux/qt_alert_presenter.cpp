#include "platform/linux/qt_alert_presenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform::linux_desktop {

int QtAlertPresenter::present(const Alert& alert) {
    QMessageBox box;
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    box.setIcon(alert.style == AlertStyle::informational ? QMessageBox::Information
                : alert.style == AlertStyle::critical    ? QMessageBox::Critical
                                                         : QMessageBox::Warning);
    std::vector<std::string> titles = alert.buttons;
    if (titles.empty())
        titles.push_back("OK");
    std::vector<QPushButton*> buttons;
    QPushButton* escape = nullptr;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        bool cancel = titles[i] == "Cancel";
        auto role = i == 0   ? QMessageBox::AcceptRole
                    : cancel ? QMessageBox::RejectRole
                             : QMessageBox::ActionRole;
        buttons.push_back(box.addButton(QString::fromStdString(titles[i]), role));
        if (cancel && !escape)
            escape = buttons.back();
    }
    QPushButton* defaultButton = buttons.front();
    for (std::size_t i = 0; i < buttons.size() && i < alert.keyEquivalents.size(); ++i) {
        if (alert.keyEquivalents[i] == "\x1b")
            escape = buttons[i];
        else if (alert.keyEquivalents[i] == "\r")
            defaultButton = buttons[i];
    }
    box.setDefaultButton(defaultButton);
    if (!escape && buttons.size() == 1)
        escape = buttons.front();
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // Closed without a button: the way out, as the Escape key would choose it.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == escape)
            return static_cast<int>(i);
    return static_cast<int>(buttons.size()) - 1;
}

} // namespace platform::linux_desktop
