/*
 * Draws the menu outline and ties the tree view to the tab's shared state in both directions. The
 * view's signals write selection and expansion into that state, while two followers bring changes
 * of the store or the state back to the rows; `syncing_` is set during those updates so that they
 * are not written back. A drag resolves the pointer to a submenu, a gap or a placeholder, shows
 * that target while it moves, and resolves it again at the drop before handing the data to the
 * model. The delegate uses one layout for both painting and tooltips, so the two agree on where
 * each part of a row is.
 */
#include "settings/views/outline_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <map>
#include <tuple>

#include "model/menu_editor_drop.h"
#include "model/menu_store.h"
#include "platform/linux/qt_transfer_items.h"
#include "settings/submenu_drop_delegate.h"

namespace settings::views {

namespace {

constexpr int horizontalPadding = 4;

// The key holds everything that changes the picture, so a new palette, row size or screen scale
// makes a new pixmap instead of reusing a wrong one. Entries are not removed while the program
// runs, and the map has no lock, so this belongs on the GUI thread.
QPixmap markPixmap(std::string_view name, const QColor& color, int side, qreal scale) {
    // Marks are drawn on every paint of their rows: keep each one once made.
    static std::map<std::tuple<std::string, QRgb, int, qreal>, QPixmap> cache;
    auto key = std::make_tuple(std::string(name), color.rgba(), side, scale);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    auto pixmap = symbolIcon(name, side, color, scale).pixmap(QSize(side, side), scale);
    cache.emplace(key, pixmap);
    return pixmap;
}

} // namespace

// Hands out space from the trailing edge inwards: the unsupported mark first, then the unresolved
// mark, then the shortcut, and the title takes the rest. A part that is absent uses no width, so
// the others move outwards. For a 200 by 22 row at the origin with a font height of 16, the area
// spans x 4 to 195, `right` starts at 196 and the first mark sits at x 180, y 3.
OutlineDelegate::Layout OutlineDelegate::layout(const QRect& rect, const MenuEditorRow& row) const {
    Layout result;
    QRect area = rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const int spacing = static_cast<int>(MenuEditorRow::spacing);
    int side = std::min(area.height() - 4, QFontMetrics(QApplication::font()).height());
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the exclusive
    // edge the widths are subtracted from.
    int right = area.right() + 1;
    auto place = [&](int width) {
        QRect part(right - width, area.top() + (area.height() - side) / 2, width, side);
        right -= width + spacing;
        return part;
    };
    if (row.unsupportedExplanation())
        result.unsupported = place(side);
    if (row.isUnresolved)
        result.unresolved = place(side);
    if (auto shortcut = row.shortcutText()) {
        int width = QFontMetrics(monospacedFont()).horizontalAdvance(fromStd(*shortcut));
        // The shortcut takes its width from `place` but then the full row height, since its text
        // is centred vertically when drawn and may be taller than a mark.
        QRect part = place(width);
        part.setTop(area.top());
        part.setHeight(area.height());
        result.shortcut = part;
    }
    // In a row too narrow for its marks and shortcut, the title's width stops at zero instead of
    // going negative.
    result.title = QRect(area.left(), area.top(), std::max(0, right - area.left()), area.height());
    return result;
}

// Paints in layers: the drop highlight, the style's item background, then the row's own content.
// Every return after the painter is saved must restore it, or the font, pen and render hint would
// leak into the next row.
void OutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    // With the text cleared, the style draws only the background and selection; the title is drawn
    // below, in the space the layout leaves for it.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    auto entry = model_.entry(index);

    painter->save();
    if (entry && entry->showsDropHighlight()) {
        QColor tint = option.palette.color(QPalette::Highlight);
        tint.setAlphaF(static_cast<float>(MenuEditorEntry::dropHighlightOpacity));
        const int outset = static_cast<int>(MenuEditorEntry::dropHighlightOutset);
        QPainterPath path;
        // The highlight reaches past the row's top and bottom by the outset, so it paints a little
        // over the neighbouring rows' area.
        path.addRoundedRect(QRectF(option.rect.adjusted(0, -outset, 0, outset)),
                            MenuEditorEntry::dropHighlightCornerRadius,
                            MenuEditorEntry::dropHighlightCornerRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, tint);
    }
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    bool selected = option.state & QStyle::State_Selected;
    QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Tested before the missing entry below, because an empty row has no item and would otherwise
    // end there without its placeholder text.
    if (model_.isEmptyRow(index)) {
        painter->setFont(calloutFont());
        painter->setPen(secondaryColor(option.palette));
        painter->drawText(option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, shown(EmptyListRow::placeholderText()));
        painter->restore();
        return;
    }
    if (!entry) {
        painter->restore();
        return;
    }
    auto row = entry->makeRow();
    if (row.isSeparator()) {
        int y = option.rect.center().y();
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1));
        painter->drawLine(option.rect.left() + horizontalPadding, y,
                          option.rect.right() - horizontalPadding, y);
        painter->restore();
        return;
    }
    auto parts = layout(option.rect, row);
    qreal scale = widget ? widget->devicePixelRatioF() : 1;
    painter->setFont(option.font);
    painter->setPen(row.isTitleDimmed() && !selected ? secondaryColor(option.palette) : text);
    painter->drawText(parts.title, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(option.font)
                          .elidedText(fromStd(row.title()), Qt::ElideRight, parts.title.width()));
    if (parts.shortcut) {
        painter->setFont(monospacedFont());
        // A conflict keeps its warning colour even in a selected row; only a shortcut without
        // conflict follows the selection's text colour.
        painter->setPen(row.hasConflict ? warningColor()
                                        : (selected ? text : secondaryColor(option.palette)));
        painter->drawText(*parts.shortcut, Qt::AlignVCenter | Qt::AlignRight,
                          fromStd(*row.shortcutText()));
    }
    if (parts.unresolved)
        painter->drawPixmap(
            parts.unresolved->topLeft(),
            markPixmap("questionmark.circle", warningColor(), parts.unresolved->height(), scale));
    if (parts.unsupported)
        painter->drawPixmap(parts.unsupported->topLeft(),
                            markPixmap("exclamationmark.triangle",
                                       selected ? text : secondaryColor(option.palette),
                                       parts.unsupported->height(), scale));
    painter->restore();
}

// The view uses uniform row heights, so the height depends on the font alone and not on the item.
// A font height of 17 gives 25, while 13 gives 21 and is raised to the minimum of 22. The width of
// 200 stands in when the option carries no rectangle yet.
QSize OutlineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int height = std::max(QFontMetrics(option.font).height() + 8, 22);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, height);
}

// Finds the part under the pointer by laying the row out again with the rectangle used for
// painting. The title, separators and rows without an entry have no tooltip. True is returned even
// then, so the event counts as handled and any tooltip left from another part is hidden.
bool OutlineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    auto entry = model_.entry(index);
    std::optional<SettingsText> tag;
    std::optional<QString> plain;
    if (entry) {
        auto row = entry->makeRow();
        if (!row.isSeparator()) {
            auto parts = layout(option.rect, row);
            auto at = event->pos();
            if (parts.shortcut && parts.shortcut->contains(at))
                tag = row.shortcutHelp();
            else if (parts.unresolved && parts.unresolved->contains(at))
                tag = MenuEditorRow::unresolvedHelp();
            else if (parts.unsupported && parts.unsupported->contains(at))
                plain = fromStd(*row.unsupportedExplanation());
        }
    }
    if (tag)
        plain = shown(*tag);
    if (!plain) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), *plain, view);
    return true;
}

// The model is built from `actions_`, which relies on that member being declared before `model_`.
// Model and delegate are children of the view, which deletes them.
OutlineView::OutlineView(MenuEditorActions actions, QWidget* parent)
    : QTreeView(parent), actions_(std::move(actions)), model_(new OutlineModel(actions_, this)) {
    setModel(model_);
    setItemDelegate(new OutlineDelegate(*model_, this));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Qt's indicator is off because `paintEvent` draws the gap line and the delegate draws the
    // submenu highlight.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoScroll(true);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const auto* found = model_->item(index); found && !syncing_)
            actions_.isExpandedBinding(found->id).set(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const auto* found = model_->item(index); found && !syncing_)
            actions_.isExpandedBinding(found->id).set(false);
    });
    storeFollower_ = ChangeFollower(
        [this] {
            (void)actions_.store().items();
            (void)actions_.store().unresolvedItemIDs();
        },
        [this] { reloadFromStore(); });
    // The drop target is read along with the selection and the expanded set so that a change of it
    // also reaches `followState`, whose final repaint shows or removes the highlight.
    stateFollower_ = ChangeFollower(
        [this] {
            const auto& state = actions_.state();
            (void)state.selection();
            (void)state.expanded();
            (void)state.dropTarget();
        },
        [this] { followState(); });
    reloadFromStore();
}

// A model reset makes the tree forget its open rows and its selection, so the expanded ids are
// applied again first and `followState` then restores the selection. The flag keeps these
// expansions from being written back to the state being read.
void OutlineView::reloadFromStore() {
    syncing_ = true;
    model_->reload();
    for (const auto& id : actions_.state().expanded())
        if (auto index = model_->indexFor(id); index.isValid())
            expand(index);
    syncing_ = false;
    followState();
}

std::optional<platform::Uuid> OutlineView::selectedID() const {
    for (const auto& index : selectionModel()->selectedIndexes())
        if (const auto* found = model_->item(index))
            return found->id;
    return std::nullopt;
}

// Compares the selection by id before touching it, so an unchanged selection is neither set again
// nor scrolled to. When the selected id has no row, the view's selection is cleared, but the flag
// stops `selectionChanged` from clearing the state's as well.
void OutlineView::followState() {
    syncing_ = true;
    const auto& state = actions_.state();
    if (state.selection() != selectedID()) {
        auto index = state.selection() ? model_->indexFor(*state.selection()) : QModelIndex();
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index);
        } else {
            selectionModel()->clear();
        }
    }
    for (const auto& id : state.expanded())
        if (auto index = model_->indexFor(id); index.isValid() && !isExpanded(index))
            expand(index);
    syncing_ = false;
    viewport()->update();
}

void OutlineView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // The row under the keyboard focus is not a choice: Qt makes the first row current when the
    // list gains the focus without a click. Only the selection, which clicks and the keys that
    // move the highlight change, is the tab's.
    if (!syncing_)
        actions_.state().setSelection(selectedID());
}

// Payload and preview are taken from the entry before the drag starts, because `exec` runs its own
// event loop and the store may change under it. Once the payload exists, both ways out call
// `endDrag`, whether or not a drag took place.
void OutlineView::startDrag(Qt::DropActions) {
    auto entry = model_->entry(currentIndex());
    if (!entry)
        return;
    auto payload = entry->itemDragPayload();
    auto preview = fromStd(entry->itemDragPreview());
    auto transfer = model::menuItemTransferRepresentation(payload);
    if (!transfer) {
        actions_.endDrag();
        return;
    }
    // Qt's own drag would remove the source row after a move; the store moves it instead.
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, hence the release from the smart pointer.
    drag->setMimeData(platform::linux_desktop::mimeDataFor({*transfer}).release());
    drag->setPixmap(dragPreview(preview, *this));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    actions_.endDrag();
}

// Asks the model with no row and no parent, so that a drag can be judged on entering, before any
// target is known.
bool OutlineView::takesDrag(const QMimeData* data) const {
    return model_->canDropMimeData(data, Qt::CopyAction, -1, 0, {});
}

void OutlineView::dragEnterEvent(QDragEnterEvent* event) {
    if (!takesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The source is null when the drag comes from another application; such a drag is offered as a
    // copy only. A drag from within this one keeps its proposed action.
    event->setDropAction(event->source() ? event->proposedAction() : Qt::CopyAction);
    event->accept();
}

// Keeps enter and exit calls paired as the pointer moves: going from submenu A to B exits A before
// entering B, and staying on A does nothing. A submenu that refuses the drop is not remembered, so
// it gets no exit call later and is asked again on the next move.
void OutlineView::enterSubmenu(std::optional<platform::Uuid> submenu) {
    if (submenu == enteredSubmenu_)
        return;
    if (enteredSubmenu_)
        SubmenuDropDelegate{actions_, *enteredSubmenu_}.dropExited();
    enteredSubmenu_.reset();
    if (submenu && SubmenuDropDelegate{actions_, *submenu}.validateDrop()) {
        enteredSubmenu_ = submenu;
        SubmenuDropDelegate{actions_, *submenu}.dropEntered();
    }
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event) {
    // Qt's own handling scrolls the view near its edges; what is taken is decided here.
    QTreeView::dragMoveEvent(event);
    if (!takesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    auto target = dropTargetAt(event->position().toPoint());
    bool takes = true;
    if (target.kind == OutlineDropTarget::Kind::submenu) {
        enterSubmenu(target.submenu);
        gapIndicator_.reset();
        takes = SubmenuDropDelegate{actions_, *target.submenu}.validateDrop();
    } else {
        enterSubmenu(std::nullopt);
        // For a placeholder target `gapLine` returns a null rectangle, which `paintEvent` skips,
        // so no line is drawn there.
        gapIndicator_ = gapLine(target);
    }
    if (takes) {
        event->setDropAction(event->source() ? event->proposedAction() : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}

void OutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    enterSubmenu(std::nullopt);
    gapIndicator_.reset();
    QTreeView::dragLeaveEvent(event);
    viewport()->update();
}

void OutlineView::dropEvent(QDropEvent* event) {
    auto position = event->position().toPoint();
    auto target = dropTargetAt(position);
    // Leaving for a gap or placeholder sends the exit call; for a submenu target it is left out,
    // since the drop itself ends the highlight.
    if (target.kind != OutlineDropTarget::Kind::submenu)
        enterSubmenu(std::nullopt);
    // The drop delegate clears the highlight itself.
    enteredSubmenu_.reset();
    gapIndicator_.reset();
    auto action = event->source() ? event->proposedAction() : Qt::CopyAction;
    bool taken = false;
    switch (target.kind) {
    case OutlineDropTarget::Kind::submenu:
        taken = model_->dropMimeData(event->mimeData(), action, -1, 0,
                                     model_->indexFor(*target.submenu));
        break;
    // The pointer may be on an empty row, which takes the drop itself, or on the bare area of an
    // outline without items, where the drop goes to row 0 of the top level.
    case OutlineDropTarget::Kind::placeholder: {
        auto index = indexAt(position);
        taken = model_->isEmptyRow(index)
                    ? model_->dropMimeData(event->mimeData(), action, -1, 0, index)
                    : model_->dropMimeData(event->mimeData(), action, 0, 0, {});
        break;
    }
    case OutlineDropTarget::Kind::gap: {
        auto level = actions_.store().childrenOf(target.point.parent);
        // A gap without an index means the end of its level: with three children the row becomes
        // 3, one past the last.
        int row = static_cast<int>(
            target.point.index.value_or(static_cast<std::ptrdiff_t>(level.size())));
        taken = model_->dropMimeData(event->mimeData(), action, row, 0,
                                     model_->levelIndex(target.point.parent));
        break;
    }
    }
    if (taken) {
        // Files from elsewhere are copied, never moved: the source must keep them.
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}

// The area below the last row counts as the end of the top level, so with two items there the
// target is index 2. On a row, the pointer is passed relative to the row's top: at y 50 over a row
// starting at 44, the offset is 6.
OutlineDropTarget OutlineView::dropTargetAt(const QPoint& position) const {
    auto index = indexAt(position);
    if (!index.isValid()) {
        auto count = static_cast<std::ptrdiff_t>(actions_.store().items().size());
        if (count == 0)
            return {OutlineDropTarget::Kind::placeholder, {std::nullopt, 0}, std::nullopt};
        return {OutlineDropTarget::Kind::gap, {std::nullopt, count}, std::nullopt};
    }
    auto rect = visualRect(index);
    return outlineDropTarget(model_->place(index, isExpanded(index)), position.y() - rect.top(),
                             rect.height());
}

// Gives the two pixel line for a gap, indented to its level and running to the viewport's right
// edge. Before a row whose top is 44 it covers y 43 and 44, straddling the boundary.
QRect OutlineView::gapLine(const OutlineDropTarget& target) const {
    if (target.kind != OutlineDropTarget::Kind::gap)
        return {};
    auto level = model_->levelIndex(target.point.parent);
    int count = model_->rowCount(level);
    int row = static_cast<int>(target.point.index.value_or(count));
    QRect rect;
    if (row < count) {
        rect = visualRect(model_->index(row, 0, level));
        return QRect(rect.left(), rect.top() - 1, viewport()->width() - rect.left(), 2);
    }
    if (count == 0)
        return {};
    // After the level's last row: below everything shown inside it.
    auto last = model_->index(count - 1, 0, level);
    int left = visualRect(last).left();
    // Follows last children down through open rows to the lowest one shown. The line's height on
    // screen comes from that row, but its indentation stays that of the level receiving the drop.
    while (isExpanded(last) && model_->rowCount(last) > 0)
        last = model_->index(model_->rowCount(last) - 1, 0, last);
    rect = visualRect(last);
    return QRect(left, rect.bottom(), viewport()->width() - left, 2);
}

// The keypad modifier is masked out so that Delete on the numeric keypad works too; with Ctrl,
// Shift or another modifier the key goes to the tree view.
void OutlineView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        MenuItemList{actions_}.deleteCommand();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The line is drawn after the base class has painted, or the rows would cover it, and on the
// viewport, which is the surface a scroll area paints its content on.
void OutlineView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!gapIndicator_ || gapIndicator_->isNull())
        return;
    QPainter painter(viewport());
    painter.fillRect(*gapIndicator_, palette().color(QPalette::Highlight));
}

} // namespace settings::views
