#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

#include "settings/menu_editor_tab.h"
#include "settings/menu_item_list.h"
#include "settings/outline_drop_target.h"

namespace settings::views {

// The outline's rows over the store's tree. Rows are made only as the view asks for them and
// name their item by its position, so a row read between a change of the store and the model's
// reset finds nothing rather than a stale item. A level without items shows its empty row.
class OutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit OutlineModel(MenuEditorActions actions, QObject* parent = nullptr);
    ~OutlineModel() override;

    const MenuEditorActions& actions() const { return actions_; }
    // Forgets every row and tells the views: the store's items or unresolved ids changed.
    void reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // A drop at row of parent's level; row -1 is a drop on the parent row itself: the middle
    // of a submenu row, or a level's empty row.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The item of a row; none for an empty row or a row that no longer names an item.
    const model::MenuItem* item(const QModelIndex& index) const;
    bool isEmptyRow(const QModelIndex& index) const;
    // The point an empty row takes drops at.
    std::optional<model::MenuInsertionPoint> emptyRowPoint(const QModelIndex& index) const;
    // The entry of an item's row.
    std::optional<MenuEditorEntry> entry(const QModelIndex& index) const;
    // Where a row stands, for drops on it.
    OutlineRowPlace place(const QModelIndex& index, bool isOpen) const;
    // The row of the item with the id, made when it is not yet; invalid when there is none.
    QModelIndex indexFor(const platform::Uuid& id) const;
    // The row whose children are the level of the parent (invalid for the top level).
    QModelIndex levelIndex(const std::optional<platform::Uuid>& parent) const;

private:
    struct Node;
    Node* node(const QModelIndex& index) const;
    void build(Node& node) const;
    const model::MenuItem* itemOf(const Node& node) const;

    MenuEditorActions actions_;
    mutable std::unique_ptr<Node> root_;
};

} // namespace settings::views
