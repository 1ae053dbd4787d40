#pragma once

#include <QWidget>
#include <memory>

#include "settings/settings_view.h"
#include "settings/views/view_support.h"

class QTabWidget;

namespace model {
class MenuStore;
}

namespace settings::views {

class GeneralSettingsTabWidget;
class MenuEditorWidget;

// The settings window: the General and Menu tabs at a fixed size. Closing it hides it; its
// state stays for the next showing.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(model::MenuStore& store, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsView& view() { return view_; }
    QTabWidget* tabs() { return tabs_; }
    // The General tab's content, made the first time the tab shows (or is asked for).
    GeneralSettingsTabWidget* generalTab();
    MenuEditorWidget* menuTab() { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsView view_;
    QTabWidget* tabs_;
    QWidget* generalPage_;
    GeneralSettingsTabWidget* general_ = nullptr;
    MenuEditorWidget* menu_;
    ChangeFollower follower_;
};

// A new settings window over the store, not yet shown.
std::unique_ptr<SettingsWindow> makeSettingsWindow(model::MenuStore& store);
// Shows the window, restored when minimized, and brings it forward.
void showSettingsWindow(SettingsWindow& window);

} // namespace settings::views
