/*
 * Presents the menu store's nested items to a tree view and turns the view's drops into menu
 * edits. Rows are nodes made level by level when first asked for; each holds a path of positions,
 * not an item, and the item is looked up in the store on every use. An index carries a pointer to
 * its node, so indexes last only until reload discards the nodes. A level without items may have
 * one placeholder row, which has no item but takes drops.
 */
#include "settings/views/outline_model.h"

#include <QMimeData>

#include "model/menu_editor_drop.h"
#include "model/menu_store.h"
#include "platform/linux/qt_transfer_items.h"
#include "settings/views/view_support.h"

namespace settings::views {

using model::MenuItem;

// Each node owns its children through unique_ptr, so a node's address stays the same while its
// parent's list grows, and the raw parent pointer and the pointers in indexes stay good. A
// placeholder row keeps its parent's path unchanged, so isEmptyRow has to be tested before the
// path is used to find an item.
struct OutlineModel::Node {
    Node* parent = nullptr;
    int row = 0;
    // The positions from the top level down to this node's item; empty for the root.
    std::vector<int> path;
    // For a level's empty row: the point that drops on it use.
    std::optional<model::MenuInsertionPoint> emptyRowPoint;
    bool isEmptyRow() const { return emptyRowPoint.has_value(); }
    bool built = false;
    std::vector<std::unique_ptr<Node>> children;
};

OutlineModel::OutlineModel(MenuEditorActions actions, QObject* parent)
    : QAbstractItemModel(parent), actions_(std::move(actions)), root_(std::make_unique<Node>()) {}

OutlineModel::~OutlineModel() = default;

// Nodes hold positions from the time they were built, so a change in the store's items needs a
// reload. The reset calls around the swap make views drop their indexes, which point into the old
// nodes.
void OutlineModel::reload() {
    beginResetModel();
    root_ = std::make_unique<Node>();
    endResetModel();
}

// Walks the path down from the top level: {2, 0} is the first child of the third top-level item. A
// position past the end of its level gives null, as do the root and a placeholder row. The result
// points into the store's own list, so it should not be kept across an edit.
const MenuItem* OutlineModel::itemOf(const Node& node) const {
    if (node.isEmptyRow() || node.path.empty())
        return nullptr;
    const auto* level = &actions_.store().items();
    const MenuItem* found = nullptr;
    for (int position : node.path) {
        if (position < 0 || static_cast<std::size_t>(position) >= level->size())
            return nullptr;
        found = &(*level)[static_cast<std::size_t>(position)];
        level = &found->children;
    }
    return found;
}

// Makes the node's direct children only, and only once. The flag is set even when no rows result,
// so a plain item is not examined again.
void OutlineModel::build(Node& node) const {
    if (node.built)
        return;
    node.built = true;
    std::size_t count = 0;
    std::optional<model::MenuInsertionPoint> emptyRowPoint;
    if (&node == root_.get()) {
        MenuItemList list{actions_};
        if (auto branch = list.topLevel())
            count = branch->items.size();
        else
            emptyRowPoint = list.emptyRow().point;
    } else if (const auto* item = itemOf(node)) {
        MenuEditorEntry entry{actions_, item};
        count = item->children.size();
        emptyRowPoint = entry.emptyContentPoint();
    }
    // An ordinary row appends its position to the parent's path: under {1}, the third child gets
    // {1, 2}. A placeholder gets the point and leaves the path as it is.
    auto add = [&](int row, std::optional<model::MenuInsertionPoint> emptyRow) {
        auto child = std::make_unique<Node>();
        child->parent = &node;
        child->row = row;
        child->path = node.path;
        if (emptyRow)
            child->emptyRowPoint = emptyRow;
        else
            child->path.push_back(row);
        node.children.push_back(std::move(child));
    };
    if (emptyRowPoint)
        add(0, emptyRowPoint);
    for (std::size_t i = 0; i < count; ++i)
        add(static_cast<int>(i), std::nullopt);
}

// The invalid index stands for the root, which lets the callers treat the top level like any other
// level.
OutlineModel::Node* OutlineModel::node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    auto* parentNode = node(parent);
    build(*parentNode);
    if (static_cast<std::size_t>(row) >= parentNode->children.size())
        return {};
    return createIndex(row, 0, parentNode->children[static_cast<std::size_t>(row)].get());
}

// The root has no index of its own, so a top-level row reports the invalid index as its parent.
QModelIndex OutlineModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    auto* parentNode = node(index)->parent;
    if (!parentNode || parentNode == root_.get())
        return {};
    return createIndex(parentNode->row, 0, parentNode);
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children. The invalid index has column -1 and passes.
    if (parent.column() > 0)
        return 0;
    auto* parentNode = node(parent);
    build(*parentNode);
    return static_cast<int>(parentNode->children.size());
}

int OutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

// The top level has items or a placeholder, so the answer for it is yes. A placeholder row has no
// item and thus no children.
bool OutlineModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return true;
    const auto* item = itemOf(*node(parent));
    // A disclosure entry always has a row to show, its empty row at least; no need to make
    // the rows to know that.
    return item && MenuEditorEntry{actions_, item}.isDisclosure();
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (node(index)->isEmptyRow())
        return shown(EmptyListRow::placeholderText());
    if (const auto* item = itemOf(*node(index)))
        return fromStd(item->displayTitle());
    return {};
}

// The invalid index accepts drops so that the gaps between top-level rows do. A placeholder takes
// drops but can be neither selected nor dragged.
Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (node(index)->isEmptyRow())
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList OutlineModel::mimeTypes() const {
    return {fromStd(model::menuItemContentType().mimeType),
            fromStd(platform::ContentType::url().mimeType)};
}

// Rows without an item or a transfer form are passed over. With nothing left the result is null,
// and Qt's views then start no drag. The caller owns the returned data.
QMimeData* OutlineModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<platform::TransferItem> items;
    for (const auto& index : indexes)
        if (const auto* found = item(index))
            if (auto transfer = model::menuItemTransferRepresentation(*found))
                items.push_back(std::move(*transfer));
    if (items.empty())
        return nullptr;
    return platform::linux_desktop::mimeDataFor(items).release();
}

Qt::DropActions OutlineModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions OutlineModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

// Looks only at the formats offered; whether the place can take the drop is decided in
// dropMimeData.
bool OutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                   const QModelIndex&) const {
    if (!data)
        return false;
    for (const auto& type : mimeTypes())
        if (data->hasFormat(type))
            return true;
    return false;
}

bool OutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                const QModelIndex& parent) {
    if (!data)
        return false;
    // Reading the payload is put off until a branch needs it: a drop on a submenu's middle works
    // from the editor's own drag and does not read it.
    auto drops = [data] {
        return dropValues(
            platform::transferItemsFromPasteboard(platform::linux_desktop::pasteboardOf(*data)));
    };
    // A negative row means the drop landed on the parent row itself, not in a gap between its
    // children. A placeholder is tried first, since entry finds no item for it.
    if (row < 0) {
        if (!parent.isValid())
            return false;
        if (auto point = emptyRowPoint(parent)) {
            EmptyListRow{actions_, *point}.dropOnPlaceholder(drops());
            return true;
        }
        auto target = entry(parent);
        if (!target || !target->isDisclosure())
            return false;
        return target->submenuDropZone().performDrop();
    }
    // A gap of the parent's level.
    std::optional<platform::Uuid> parentID;
    if (parent.isValid()) {
        const auto* parentItem = item(parent);
        if (!parentItem)
            return false;
        parentID = parentItem->id;
    }
    auto level = actions_.store().childrenOf(parentID);
    if (level.empty()) {
        // The level shows only its empty row, which takes the drop.
        auto point = emptyRowPoint(index(0, 0, parent));
        if (!point)
            return false;
        EmptyListRow{actions_, *point}.dropOnPlaceholder(drops());
        return true;
    }
    // Row n is the gap before the nth child, counted from 0. In a level of three, row 3 appends,
    // and a larger row is cut back to 3.
    MenuBranch{actions_, parentID, level}.dropAtIndex(
        drops(), std::min<std::ptrdiff_t>(row, static_cast<std::ptrdiff_t>(level.size())));
    return true;
}

const MenuItem* OutlineModel::item(const QModelIndex& index) const {
    return index.isValid() ? itemOf(*node(index)) : nullptr;
}

bool OutlineModel::isEmptyRow(const QModelIndex& index) const {
    return index.isValid() && node(index)->isEmptyRow();
}

std::optional<model::MenuInsertionPoint>
OutlineModel::emptyRowPoint(const QModelIndex& index) const {
    return index.isValid() ? node(index)->emptyRowPoint : std::nullopt;
}

std::optional<MenuEditorEntry> OutlineModel::entry(const QModelIndex& index) const {
    const auto* found = item(index);
    if (!found)
        return std::nullopt;
    return MenuEditorEntry{actions_, found};
}

// Describes a row for code that works with ids instead of indexes. At the top level the parent
// stays unset. A placeholder returns early with its point and no item, so the fields set after
// that apply to real items only.
OutlineRowPlace OutlineModel::place(const QModelIndex& index, bool isOpen) const {
    OutlineRowPlace place;
    place.index = index.row();
    if (auto parentItem = item(index.parent()))
        place.parent = parentItem->id;
    if (auto point = emptyRowPoint(index)) {
        place.placeholderPoint = point;
        return place;
    }
    if (auto found = entry(index)) {
        place.item = found->item->id;
        place.isDisclosure = found->isDisclosure();
        place.isOpen = isOpen;
    }
    return place;
}

// Follows the store's path one level at a time, and index builds the rows it passes, so this works
// for rows the view has not opened yet. An unknown id gives an invalid index.
QModelIndex OutlineModel::indexFor(const platform::Uuid& id) const {
    auto path = actions_.store().places().path(id);
    if (path.empty())
        return {};
    QModelIndex index;
    for (auto position : path) {
        // A level with an empty row has no items, so positions map to rows one to one.
        index = this->index(static_cast<int>(position), 0, index);
        if (!index.isValid())
            return {};
    }
    return index;
}

// No parent means the top level, whose index is the invalid one. An id that is not found gives the
// same result, so the two cannot be told apart here.
QModelIndex OutlineModel::levelIndex(const std::optional<platform::Uuid>& parent) const {
    return parent ? indexFor(*parent) : QModelIndex();
}

} // namespace settings::views
