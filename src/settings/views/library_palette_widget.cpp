/*
 * Shows the palette's entries as a list of titles with wrapped descriptions, from which a template
 * is dragged out or added with a button. The model reads the palette directly, the delegate
 * measures and paints the rows, and the list reports its selection back to the palette, which the
 * Add button then uses. Measuring and painting must wrap at the same width, so the list lays its
 * rows out again when its viewport's width changes. The widget owns the palette that the model and
 * the list refer to.
 */
#include "settings/views/library_palette_widget.h"

#include <QApplication>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "model/menu_editor_drop.h"
#include "model/menu_store.h"
#include "platform/linux/qt_transfer_items.h"

namespace settings::views {

namespace {

constexpr int padding = 6;

// The description's lines at the width, cut after the limit with an ellipsis.
QStringList descriptionLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const int limit = LibraryPaletteRow::descriptionLineLimit;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 5, this is reached when four lines are stored: the fifth takes all the
        // remaining text, not just what fits, so that elidedText has something to cut and adds the
        // ellipsis. A rest that fits is shown whole. simplified turns line breaks in the rest into
        // spaces, as it is drawn as one line.
        if (lines.size() == limit - 1) {
            auto rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

// A flat list: only the invalid parent, the top level, has rows.
int LibraryPaletteModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(palette_.entries().size());
}

// The title is the display text; the description travels under Qt::UserRole, where the delegate's
// sizeHint and paint fetch it.
QVariant LibraryPaletteModel::data(const QModelIndex& index, int role) const {
    const auto* found = entry(index);
    if (!found)
        return {};
    if (role == Qt::DisplayRole)
        return fromStd(found->title);
    if (role == Qt::UserRole)
        return fromStd(found->localizedDescription);
    return {};
}

Qt::ItemFlags LibraryPaletteModel::flags(const QModelIndex& index) const {
    if (!entry(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// The one range check that data, flags and the list's drag and selection code rely on. It returns
// null for an invalid index or a row past the end; otherwise the pointer leads into the palette's
// own entries, not to a copy.
const model::LibraryEntry* LibraryPaletteModel::entry(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= palette_.entries().size())
        return nullptr;
    return &palette_.entries()[static_cast<std::size_t>(index.row())];
}

void LibraryPaletteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    // With its text cleared, the style draws only the row's background and selection; the title
    // and description are drawn by hand below, as the style would place the title on its own.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    bool selected = option.state & QStyle::State_Selected;
    // Half of the padding goes above and half below, 3 and 3 of the 6, which together are the one
    // padding that sizeHint adds to the height. At the sides the full 6 is taken off each.
    QRect area = option.rect.adjusted(padding, padding / 2, -padding, -padding / 2);
    painter->save();
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    QFontMetrics titleMetrics(option.font);
    painter->drawText(
        QRect(area.left(), area.top(), area.width(), titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
    auto description = index.data(Qt::UserRole).toString();
    if (!description.isEmpty()) {
        QFont caption = captionFont();
        QFontMetrics metrics(caption);
        painter->setFont(caption);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : secondaryColor(option.palette));
        // The description starts below the title and advances by lineSpacing, the same steps
        // sizeHint counts; a change to one of them needs the same change in the other, or lines
        // get cut off or leave a gap.
        int y = area.top() + titleMetrics.height() + static_cast<int>(LibraryPaletteRow::spacing);
        for (const auto& line : lines(description, area.width())) {
            painter->drawText(QRect(area.left(), y, area.width(), metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
    }
    painter->restore();
}

QSize LibraryPaletteDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // Descriptions wrap to the list's width, never wider.
    int available = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        available = view->viewport()->width();
    // The text width is the row's width less the padding on both sides: a viewport of 300 gives
    // 288, the width paint gets from a row of 300. Below 120 the row is measured as if it were 120
    // wide, which keeps the wrapping width positive before the list has a real size.
    int width = std::max(available, 120) - 2 * padding;
    int height = QFontMetrics(option.font).height() + padding;
    auto description = index.data(Qt::UserRole).toString();
    if (!description.isEmpty()) {
        QFont caption = captionFont();
        height += static_cast<int>(LibraryPaletteRow::spacing) +
                  static_cast<int>(lines(description, width).size()) *
                      QFontMetrics(caption).lineSpacing();
    }
    return QSize(width + 2 * padding, height);
}

// Wrapping is done once for each pair of description and width, then served from the map. The
// returned reference stays valid when further entries are added, since a std::map does not move
// its elements.
const QStringList& LibraryPaletteDelegate::lines(const QString& description, int width) const {
    auto key = std::make_pair(description, width);
    auto found = lines_.find(key);
    if (found == lines_.end())
        found = lines_.emplace(key, descriptionLines(description, captionFont(), width)).first;
    return found->second;
}

LibraryPaletteList::LibraryPaletteList(LibraryPalette& palette, MenuEditorActions actions,
                                       QWidget* parent)
    : QListView(parent), palette_(palette), actions_(std::move(actions)),
      model_(new LibraryPaletteModel(palette, this)) {
    setModel(model_);
    setItemDelegate(new LibraryPaletteDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setWordWrap(true);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The templates always overflow the fixed window: a scroll bar there from the start spares
    // the rows a second measuring when it would appear.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only a selected row is the palette's choice, never the row that merely has the focus.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const model::LibraryEntry* found = nullptr;
        for (const auto& index : selectionModel()->selectedIndexes())
            if ((found = model_->entry(index)))
                break;
        palette_.setSelection(found ? std::optional<std::string>(found->id) : std::nullopt);
    });
}

// Replaces the view's own drag, so the data comes from the palette and not from the model's
// mimeData. Once the payload has been made, both ways out call endDrag, so the editor does not go
// on believing that a drag is running.
void LibraryPaletteList::startDrag(Qt::DropActions) {
    const auto* found = model_->entry(currentIndex());
    if (!found)
        return;
    auto payload = palette_.templateDragPayload(*found);
    auto transfer = model::menuItemTransferRepresentation(payload);
    if (!transfer) {
        actions_.endDrag();
        return;
    }
    auto* drag = new QDrag(this);
    // release hands the data over to the drag object, which owns it from here on.
    drag->setMimeData(platform::linux_desktop::mimeDataFor({*transfer}).release());
    drag->setPixmap(dragPreview(fromStd(palette_.templateDragPreview(*found)), *this));
    // exec returns when the drag is over, so endDrag comes after a drop has been handled, and drop
    // handlers still find the drag under way.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    actions_.endDrag();
}

// laidOutWidth_ starts at -1, which no viewport has, so the first resize schedules a layout. Later
// a change of height alone does not.
void LibraryPaletteList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights depend on the width the descriptions wrap to.
    if (viewport()->width() != laidOutWidth_)
        scheduleDelayedItemsLayout();
}

void LibraryPaletteList::doItemsLayout() {
    // The rows are placed at the width of this pass; a scroll bar that this layout shows or
    // hides changes the width, and the rows are placed once more for the new one.
    int width = viewport()->width();
    QListView::doItemsLayout();
    laidOutWidth_ = width;
    if (viewport()->width() != width)
        scheduleDelayedItemsLayout();
}

// The list gets a reference to palette_, so palette_ has to stay declared before list_ in the
// class: members are built in that order.
LibraryPaletteWidget::LibraryPaletteWidget(MenuEditorActions actions, QWidget* parent)
    : QWidget(parent), palette_(actions), list_(new LibraryPaletteList(palette_, actions, this)),
      add_(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* bar = new QHBoxLayout();
    const int margin = static_cast<int>(LibraryPalette::addBarMargin);
    bar->setContentsMargins(margin, margin, margin, margin);
    bar->addWidget(add_);
    bar->addStretch();
    auto* caption = new QLabel(shown(LibraryPalette::dragCaption()), this);
    caption->setFont(captionFont());
    QPalette colors = caption->palette();
    colors.setColor(QPalette::WindowText, secondaryColor(colors));
    caption->setPalette(colors);
    bar->addWidget(caption);
    column->addLayout(bar);
    connect(add_, &QPushButton::clicked, this, [this] { palette_.addSelectedEntry(); });
    // The follower is given a read of the button's title and refresh as its reaction; the direct
    // call after it sets the button's first text and enabled state.
    follower_ = ChangeFollower([this] { (void)palette_.addButtonTitle(); }, [this] { refresh(); });
    refresh();
}

LibraryPaletteWidget::~LibraryPaletteWidget() {
    // The list reads the palette, which goes with this object before Qt deletes the children.
    delete list_;
}

void LibraryPaletteWidget::refresh() {
    add_->setText(fromStd(palette_.addButtonTitle()));
    add_->setEnabled(palette_.isAddEnabled());
}

} // namespace settings::views
