#pragma once

#include <QWidget>
#include <optional>

#include "settings/menu_editor_toolbar.h"
#include "settings/views/view_support.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace settings::views {

class HotkeyRecorderWidget;

// The selected item's Name and Shortcut rows and its kind's explanation.
class SelectedItemEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit SelectedItemEditorWidget(QWidget* parent = nullptr);
    // Shows the editor's item; the fields keep their state while it is the same item.
    void showEditor(const SelectedItemEditor& editor);

    QLineEdit* nameField() { return name_; }
    HotkeyRecorderWidget* recorder() { return recorder_; }
    QLabel* explanation() { return explanation_; }
    QWidget* nameRow() { return nameRow_; }
    QWidget* shortcutRow() { return shortcutRow_; }

private:
    std::optional<SelectedItemEditor> editor_;
    QWidget* nameRow_;
    QWidget* shortcutRow_;
    QLineEdit* name_;
    HotkeyRecorderWidget* recorder_;
    QLabel* explanation_;
};

// The area under the outline: a divider, the selected item's editor or the hint, and the Remove,
// Add Separator and Reset buttons.
class MenuEditorToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuEditorToolbarWidget(MenuEditorActions actions, QWidget* parent = nullptr);

    QLabel* hint() { return hint_; }
    SelectedItemEditorWidget* editor() { return editor_; }
    QPushButton* removeButton() { return remove_; }
    QPushButton* addSeparatorButton() { return addSeparator_; }
    QPushButton* resetButton() { return reset_; }

private:
    void refresh();

    MenuEditorToolbar toolbar_;
    QLabel* hint_;
    SelectedItemEditorWidget* editor_;
    QPushButton* remove_;
    QPushButton* addSeparator_;
    QPushButton* reset_;
    ChangeFollower follower_;
};

} // namespace settings::views
