/*
 * Lays out the Menu tab as a horizontal splitter, with the outline and its toolbar in one column
 * and the palette in the other. All three get their actions from the one tab_, and that is how
 * they work together; no signals are connected between them here.
 */
#include "settings/views/menu_editor_widget.h"

#include <QSplitter>
#include <QVBoxLayout>

#include "settings/views/library_palette_widget.h"
#include "settings/views/menu_editor_toolbar_widget.h"
#include "settings/views/outline_view.h"

namespace settings::views {

MenuEditorWidget::MenuEditorWidget(model::MenuStore& store, QWidget* parent)
    : QWidget(parent), tab_(store), splitter_(new QSplitter(Qt::Horizontal, this)) {
    auto* left = new QWidget(splitter_);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outline_ = new OutlineView(tab_.actions(), left);
    toolbar_ = new MenuEditorToolbarWidget(tab_.actions(), left);
    column->addWidget(outline_, 1);
    column->addWidget(toolbar_);
    left->setMinimumWidth(static_cast<int>(MenuEditorTab::outlineMinimumWidth));
    palette_ = new LibraryPaletteWidget(tab_.actions(), splitter_);
    palette_->setMinimumWidth(static_cast<int>(MenuEditorTab::paletteMinimumWidth));
    splitter_->addWidget(left);
    splitter_->addWidget(palette_);
    // Neither side can be dragged shut, so the minimum widths above hold.
    splitter_->setChildrenCollapsible(false);
    // Extra width is shared 3 to 2: 100 more pixels give the outline about 60 and the palette 40.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
}

} // namespace settings::views
