#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>
#include <optional>

#include "settings/menu_editor_tab.h"
#include "settings/views/outline_model.h"
#include "settings/views/view_support.h"

namespace settings::views {

// Draws a row of the outline: a divider for a separator, else the title with the shortcut and
// the marks at the trailing edge, and the tinted highlight of a submenu under a drag.
class OutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OutlineDelegate(OutlineModel& model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a row's parts go: the title, the shortcut text and the two marks.
    struct Layout {
        QRect title;
        std::optional<QRect> shortcut;
        std::optional<QRect> unresolved;
        std::optional<QRect> unsupported;
    };
    Layout layout(const QRect& rect, const MenuEditorRow& row) const;

private:
    OutlineModel& model_;
};

// The outline: single selection bound to the tab's selection, submenus opened and closed through
// the tab's expanded set, drags of rows with a payload of their own and drops into the gaps,
// onto submenu rows and onto empty rows.
class OutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit OutlineView(MenuEditorActions actions, QWidget* parent = nullptr);

    OutlineModel& outlineModel() { return *model_; }
    // What a drop at a point of the viewport goes to.
    OutlineDropTarget dropTargetAt(const QPoint& position) const;
    // The row that shows the item; invalid when none does.
    QModelIndex indexFor(const platform::Uuid& id) const { return model_->indexFor(id); }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void reloadFromStore();
    void followState();
    // The item of the selected row, when one is selected.
    std::optional<platform::Uuid> selectedID() const;
    void enterSubmenu(std::optional<platform::Uuid> submenu);
    bool takesDrag(const QMimeData* data) const;
    QRect gapLine(const OutlineDropTarget& target) const;

    MenuEditorActions actions_;
    OutlineModel* model_;
    bool syncing_ = false;
    std::optional<platform::Uuid> enteredSubmenu_;
    std::optional<QRect> gapIndicator_;
    ChangeFollower storeFollower_;
    ChangeFollower stateFollower_;
};

} // namespace settings::views
