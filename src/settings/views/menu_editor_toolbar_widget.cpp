/*
 * Keeps the controls under the outline in step with the store and the selection. The toolbar's
 * follower names the items and the selection as what it depends on, and refresh() is its reaction:
 * it asks toolbar_ for the selected item's editor and shows either that or the hint. Edits travel
 * the other way, from the name field through writeName() of the editor last shown, and from the
 * buttons through toolbar_. showEditor() must therefore tell a new item from another refresh of
 * the same one, so that it does not disturb typing.
 */
#include "settings/views/menu_editor_toolbar_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/menu_store.h"
#include "settings/views/hotkey_recorder_widget.h"

namespace settings::views {

namespace {

// Plain text format shows a text literally even when it contains markup. Parent owns the label.
QLabel* note(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryColor(palette));
    label->setPalette(palette);
    return label;
}

} // namespace

SelectedItemEditorWidget::SelectedItemEditorWidget(QWidget* parent)
    : QWidget(parent), nameRow_(new QWidget(this)), shortcutRow_(new QWidget(this)),
      name_(new QLineEdit(nameRow_)), recorder_(new HotkeyRecorderWidget(shortcutRow_)),
      explanation_(note(this, captionFont())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(SelectedItemEditor::spacing));
    auto* nameLayout = new QHBoxLayout(nameRow_);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(new QLabel(shown(SelectedItemEditor::nameLabel()), nameRow_));
    nameLayout->addWidget(name_, 1);
    auto* shortcutLayout = new QHBoxLayout(shortcutRow_);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    shortcutLayout->addWidget(new QLabel(shown(SelectedItemEditor::shortcutLabel()), shortcutRow_));
    shortcutLayout->addWidget(recorder_, 1);
    column->addWidget(nameRow_);
    column->addWidget(shortcutRow_);
    column->addWidget(explanation_);
    // Every change of the text is saved, not only the end of editing.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // No editor is held until the first showEditor(). The setText() there does not come back
        // here, because textEdited is sent for the user's edits only.
        if (editor_)
            editor_->writeName(text.toStdString());
    });
}

void SelectedItemEditorWidget::showEditor(const SelectedItemEditor& editor) {
    // Must be worked out before editor_ is replaced; afterwards the two ids would be equal.
    bool sameItem = editor_ && editor_->item.id == editor.item.id;
    editor_ = editor;
    bool rows = editor.showsNameAndShortcut();
    nameRow_->setVisible(rows);
    shortcutRow_->setVisible(rows);
    auto name = fromStd(editor.readName());
    // Setting the text moves the cursor to the end and drops the undo history, so a refresh during
    // typing must leave an equal text alone.
    if (name_->text() != name)
        name_->setText(name);
    name_->setPlaceholderText(fromStd(editor.namePlaceholder()));
    // Only a change of item gives the recorder another binding; a refresh for the same item leaves
    // it as it is.
    if (!sameItem)
        recorder_->setSpec(editor.shortcutBinding());
    auto explanation = editor.explanation();
    explanation_->setVisible(explanation.has_value());
    explanation_->setText(explanation ? fromStd(*explanation) : QString());
}

MenuEditorToolbarWidget::MenuEditorToolbarWidget(MenuEditorActions actions, QWidget* parent)
    : QWidget(parent), toolbar_{std::move(actions)}, hint_(note(this, calloutFont())),
      editor_(new SelectedItemEditorWidget(this)),
      remove_(new QPushButton(shown(MenuEditorToolbar::removeTitle()), this)),
      addSeparator_(new QPushButton(shown(MenuEditorToolbar::addSeparatorTitle()), this)),
      reset_(new QPushButton(shown(MenuEditorToolbar::resetTitle()), this)) {
    auto* column = new QVBoxLayout(this);
    const int margin = static_cast<int>(MenuEditorToolbar::margin);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(static_cast<int>(MenuEditorToolbar::spacing));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    hint_->setText(shown(MenuEditorToolbar::hint()));
    column->addWidget(hint_);
    column->addWidget(editor_);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(remove_);
    buttons->addWidget(addSeparator_);
    buttons->addStretch();
    buttons->addWidget(reset_);
    column->addLayout(buttons);
    connect(remove_, &QPushButton::clicked, this, [this] { toolbar_.remove(); });
    connect(addSeparator_, &QPushButton::clicked, this, [this] { toolbar_.addSeparator(); });
    connect(reset_, &QPushButton::clicked, this, [this] { toolbar_.resetToDefaultMenu(); });
    // The first function reads values only to name them as followed, which is why the results are
    // dropped.
    follower_ = ChangeFollower(
        [this] {
            (void)toolbar_.actions.store().items();
            (void)toolbar_.actions.state().selection();
        },
        [this] { refresh(); });
    // Up to here neither the hint nor the editor is hidden; this picks one of them for the current
    // selection.
    refresh();
}

void MenuEditorToolbarWidget::refresh() {
    auto editor = toolbar_.selectedItemEditor();
    // The hint and the editor exclude each other: without a selected item's editor only the hint
    // shows.
    hint_->setVisible(!editor);
    editor_->setVisible(editor.has_value());
    if (editor)
        editor_->showEditor(*editor);
    remove_->setEnabled(toolbar_.isRemoveEnabled());
}

} // namespace settings::views
