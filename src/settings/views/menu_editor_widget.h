/*
 * Declares the widget that owns the tab's state and gives access to the views built on it, which
 * are created once in the constructor and stay the same afterwards.
 */
#pragma once

#include <QWidget>

#include "settings/menu_editor_tab.h"

class QSplitter;

namespace settings::views {

class LibraryPaletteWidget;
class MenuEditorToolbarWidget;
class OutlineView;

// The Menu tab: the outline above its toolbar, beside the palette.
class MenuEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuEditorWidget(model::MenuStore& store, QWidget* parent = nullptr);

    MenuEditorTab& tab() { return tab_; }
    OutlineView* outline() { return outline_; }
    MenuEditorToolbarWidget* toolbar() { return toolbar_; }
    LibraryPaletteWidget* palette() { return palette_; }
    QSplitter* splitter() { return splitter_; }

private:
    // The constructor takes the views' actions from this member, so it is initialized before them.
    MenuEditorTab tab_;
    QSplitter* splitter_;
    OutlineView* outline_;
    MenuEditorToolbarWidget* toolbar_;
    LibraryPaletteWidget* palette_;
};

} // namespace settings::views
