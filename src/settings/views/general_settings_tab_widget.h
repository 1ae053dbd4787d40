#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "settings/general_settings_tab.h"
#include "settings/views/view_support.h"

class QScrollArea;
class QVBoxLayout;

namespace settings::views {

class HelpButton;
class RoundImageButton;

// The General tab: a scrolling column of the tab's rows, one control per row, shown and hidden
// as the rows come and go; the bug-report and read-me buttons stay in its bottom-right corner.
class GeneralSettingsTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsTabWidget(std::unique_ptr<GeneralSettingsTab> tab,
                                      QWidget* parent = nullptr);
    ~GeneralSettingsTabWidget() override;

    GeneralSettingsTab& tab() { return *tab_; }
    // The control of a row; it is hidden while the row does not show.
    QWidget* rowWidget(SettingsRow::ID id) const;
    QWidget* stepperButton(SettingsRow::ID id, int direction) const;
    QWidget* bugReportButton() const;
    QWidget* readMeButton() const;
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Stepper;
    void makeRow(SettingsRow::ID id);
    void refresh();
    void showRow(const SettingsRow& row);
    void placeCorner();
    void act(const std::function<void()>& action);

    std::unique_ptr<GeneralSettingsTab> tab_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    std::array<QWidget*, SettingsRow::idCount> rows_{};
    std::array<std::unique_ptr<Stepper>, SettingsRow::idCount> steppers_;
    QWidget* corner_;
    RoundImageButton* bugReport_ = nullptr;
    HelpButton* readMe_ = nullptr;
    ChangeFollower follower_;
};

} // namespace settings::views
