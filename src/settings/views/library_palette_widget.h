#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <map>
#include <utility>

#include "settings/library_palette.h"
#include "settings/views/view_support.h"

class QLabel;
class QPushButton;

namespace settings::views {

// The palette's entries, in their order.
class LibraryPaletteModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryPaletteModel(const LibraryPalette& palette, QObject* parent = nullptr)
        : QAbstractListModel(parent), palette_(palette) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const model::LibraryEntry* entry(const QModelIndex& index) const;

private:
    const LibraryPalette& palette_;
};

// A palette row: the title, and under it the description in the caption font, at most five
// lines.
class LibraryPaletteDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A description's lines at a width; the list asks for them at every layout and paint.
    const QStringList& lines(const QString& description, int width) const;
    mutable std::map<std::pair<QString, int>, QStringList> lines_;
};

// The palette's list; a drag of a row carries a fresh copy of its template.
class LibraryPaletteList : public QListView {
    Q_OBJECT
public:
    LibraryPaletteList(LibraryPalette& palette, MenuEditorActions actions,
                       QWidget* parent = nullptr);
    LibraryPaletteModel& paletteModel() { return *model_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;
    void doItemsLayout() override;

private:
    // The viewport's width at the last layout of the rows.
    int laidOutWidth_ = -1;

private:
    LibraryPalette& palette_;
    MenuEditorActions actions_;
    LibraryPaletteModel* model_;
};

// The palette beside the outline, with its Add button.
class LibraryPaletteWidget : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPaletteWidget(MenuEditorActions actions, QWidget* parent = nullptr);
    ~LibraryPaletteWidget() override;

    LibraryPalette& palette() { return palette_; }
    LibraryPaletteList* list() { return list_; }
    QPushButton* addButton() { return add_; }

private:
    void refresh();

    LibraryPalette palette_;
    LibraryPaletteList* list_;
    QPushButton* add_;
    ChangeFollower follower_;
};

} // namespace settings::views
