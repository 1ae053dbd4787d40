/*
 * Builds one control for every row id up front, then fills, shows or hides those controls from the
 * rows the tab reports. Clicks pass through act(), which changes the tab and then redraws from it,
 * so the controls hold no state of their own. The change follower leads to the same refresh(). The
 * corner buttons lie outside the layout, above the scroll area, and are placed by hand on each
 * resize.
 */
#include "settings/views/general_settings_tab_widget.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/bug_report_button.h"
#include "settings/read_me_button.h"
#include "settings/views/corner_buttons.h"

namespace settings::views {

using ID = SettingsRow::ID;
using Kind = SettingsRow::Kind;

namespace {

// What each row is, whatever it shows now: the kind fixes the control.
Kind kindOf(ID id) {
    // makeRow picks the widget class from this before any row data exists, while showRow casts by
    // the kind in the row itself. The two must agree: an id reported as a checkbox has to be
    // listed as one here.
    switch (id) {
    case ID::openAtLogin:
    case ID::replacesAppleMenu:
    case ID::drawsRainbowAppleLogo:
    case ID::showsStatusItem:
    case ID::showIcons:
    case ID::sortFoldersFirst:
    case ID::showHiddenFiles:
    case ID::showsApplicationWindows:
    case ID::checksAutomatically:
        return Kind::checkbox;
    case ID::maximumScanDepth:
    case ID::maximumItemsPerFolder:
    case ID::hotkeyPrescanDepth:
    case ID::recentItemsLimit:
        return Kind::stepper;
    case ID::openLoginItemsSettings:
    case ID::openMenuBarSettings:
    case ID::openAccessibilitySettings:
    case ID::checkForUpdates:
        return Kind::button;
    case ID::loginDivider:
    case ID::appleMenuDivider:
    case ID::listDivider:
    case ID::recentItemsDivider:
    case ID::updatesDivider:
        return Kind::divider;
    default:
        // Footnotes and warnings share one label class, so an id that may show as either belongs
        // here. A new id that needs another control must get its own case above, or showRow will
        // cast a label to the wrong class.
        return Kind::footnote;
    }
}

} // namespace

// Plain pointers for lookup; the widgets belong to their row through Qt's parent chain.
struct GeneralSettingsTabWidget::Stepper {
    QLabel* title;
    QToolButton* up;
    QToolButton* down;
};

GeneralSettingsTabWidget::GeneralSettingsTabWidget(std::unique_ptr<GeneralSettingsTab> tab,
                                                   QWidget* parent)
    : QWidget(parent), tab_(std::move(tab)), scroll_(new QScrollArea(this)), column_(nullptr),
      corner_(new QWidget(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With the bar always present, the column keeps its width as rows come and go, and placeCorner
    // can subtract the bar's width.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The column is at most 480 points wide with its margins, centred in the scroll view.
    auto* content = new QWidget(scroll_);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(static_cast<int>(GeneralSettingsTab::maximumColumnWidth));
    // The column has the only stretch factor, so it grows first; once it reaches its maximum, the
    // two side stretches share the rest. With a maximum of 480, a 600 pixel viewport leaves 60 on
    // each side.
    centring->addStretch();
    centring->addWidget(columnWidget, 1);
    centring->addStretch();
    column_ = new QVBoxLayout(columnWidget);
    const int margin = static_cast<int>(GeneralSettingsTab::margin);
    column_->setContentsMargins(margin, margin, margin, margin);
    column_->setSpacing(static_cast<int>(SettingsRow::spacing));
    // The numeric order of the ids is the order of the rows on screen. The ids must run from 0 to
    // idCount - 1 without gaps, because they also index rows_ and steppers_.
    for (int i = 0; i < SettingsRow::idCount; ++i)
        makeRow(static_cast<ID>(i));
    // Takes up the spare height, so the visible rows stay packed at the top.
    column_->addStretch();
    scroll_->setWidget(content);

    auto* cornerLayout = new QHBoxLayout(corner_);
    cornerLayout->setContentsMargins(margin, margin, margin, margin);
    cornerLayout->setSpacing(static_cast<int>(GeneralSettingsTab::cornerSpacing));
    // Either button may be absent; its pointer then stays null, and the accessor returns null too.
    if (BugReportButton::isShown()) {
        bugReport_ = new RoundImageButton(BugReportButton::symbolName,
                                          fromStd(std::string(BugReportButton::label)), corner_);
        bugReport_->setToolTip(shown(BugReportButton::tooltip()));
        bugReport_->onPress = BugReportButton::press;
        cornerLayout->addWidget(bugReport_);
    }
    if (ReadMeButton::isShown()) {
        readMe_ = new HelpButton(corner_);
        readMe_->setToolTip(shown(ReadMeButton::tooltip()));
        readMe_->onPress = ReadMeButton::press;
        cornerLayout->addWidget(readMe_);
    }
    corner_->setVisible(bugReport_ || readMe_);
    corner_->raise();

    tab_->watchActivation();
    // The first function reads the same sections that refresh() draws from and drops the result.
    // Every entry of rows_ must be filled by now, as refresh() touches them all.
    follower_ = ChangeFollower([this] { (void)tab_->sections(); }, [this] { refresh(); });
    refresh();
}

// Defined here because Stepper is incomplete in the header, and unique_ptr needs the full type to
// delete it.
GeneralSettingsTabWidget::~GeneralSettingsTabWidget() = default;

void GeneralSettingsTabWidget::makeRow(ID id) {
    QWidget* widget = nullptr;
    switch (kindOf(id)) {
    case Kind::checkbox: {
        auto* box = new QCheckBox(this);
        // clicked fires for the user's action but not for setChecked(), so showRow can set the box
        // without calling back into the tab.
        connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
            act([this, id, checked] { tab_->setChecked(id, checked); });
        });
        widget = box;
        break;
    }
    case Kind::stepper: {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto stepper = std::make_unique<Stepper>();
        stepper->title = new QLabel(row);
        auto* arrows = new QVBoxLayout();
        arrows->setSpacing(0);
        stepper->up = new QToolButton(row);
        stepper->up->setArrowType(Qt::UpArrow);
        stepper->down = new QToolButton(row);
        stepper->down->setArrowType(Qt::DownArrow);
        for (auto* arrow : {stepper->up, stepper->down})
            arrow->setFixedSize(18, 11);
        arrows->addWidget(stepper->up);
        arrows->addWidget(stepper->down);
        layout->addWidget(stepper->title);
        layout->addLayout(arrows);
        layout->addStretch();
        connect(stepper->up, &QToolButton::clicked, this,
                [this, id] { act([this, id] { tab_->step(id, 1); }); });
        connect(stepper->down, &QToolButton::clicked, this,
                [this, id] { act([this, id] { tab_->step(id, -1); }); });
        // Only stepper rows fill their slot; for other ids it stays null, which stepperButton
        // relies on.
        steppers_[static_cast<std::size_t>(id)] = std::move(stepper);
        widget = row;
        break;
    }
    case Kind::button: {
        auto* button = new QPushButton(this);
        button->setFont(smallControlFont());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this,
                [this, id] { act([this, id] { tab_->press(id); }); });
        widget = button;
        break;
    }
    case Kind::divider: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widget = line;
        break;
    }
    case Kind::footnote:
    case Kind::warning: {
        auto* label = new LineLimitedLabel(this);
        label->setFont(captionFont());
        widget = label;
        break;
    }
    }
    // Rows start hidden; refresh() reveals the ones the tab reports.
    widget->setVisible(false);
    // Buttons keep their own width at the left edge, while the other controls fill the column.
    column_->addWidget(widget, 0, kindOf(id) == Kind::button ? Qt::AlignLeft : Qt::Alignment());
    rows_[static_cast<std::size_t>(id)] = widget;
}

void GeneralSettingsTabWidget::act(const std::function<void()>& action) {
    action();
    // A control shows the state after the action, not what was clicked: the login item can
    // refuse, a stepper stops at its range.
    refresh();
    // The failure is presented from the event loop, after the click handler has returned, and not
    // at all if this widget is destroyed first. The second refresh picks up whatever the
    // presentation changed.
    if (tab_->isShowingLoginItemFailure())
        QTimer::singleShot(0, this, [this] {
            tab_->presentLoginItemFailure();
            refresh();
        });
}

void GeneralSettingsTabWidget::refresh() {
    // All flags start false, so a row missing from sections() is hidden by the loop below. Shown
    // rows get their content before they become visible.
    std::array<bool, SettingsRow::idCount> showing{};
    for (const auto& row : tab_->sections()) {
        showing[static_cast<std::size_t>(row.id)] = true;
        showRow(row);
    }
    for (int i = 0; i < SettingsRow::idCount; ++i)
        rows_[static_cast<std::size_t>(i)]->setVisible(showing[static_cast<std::size_t>(i)]);
}

void GeneralSettingsTabWidget::showRow(const SettingsRow& row) {
    auto* widget = rows_[static_cast<std::size_t>(row.id)];
    // A row without a tooltip clears the one left from an earlier refresh.
    widget->setToolTip(row.tooltip ? shown(*row.tooltip) : QString());
    switch (row.kind) {
    case Kind::checkbox: {
        auto* box = static_cast<QCheckBox*>(widget);
        box->setText(shown(row.text));
        box->setChecked(row.isChecked);
        box->setEnabled(row.isEnabled);
        break;
    }
    case Kind::stepper: {
        auto& stepper = *steppers_[static_cast<std::size_t>(row.id)];
        stepper.title->setText(shown(row.text));
        // The row carries the range limits: at the top of the range only the down arrow stays
        // enabled.
        stepper.up->setEnabled(row.canIncrement);
        stepper.down->setEnabled(row.canDecrement);
        break;
    }
    case Kind::button: {
        auto* button = static_cast<QPushButton*>(widget);
        button->setText(shown(row.text));
        button->setEnabled(row.isEnabled);
        break;
    }
    case Kind::divider:
        break;
    case Kind::footnote:
    case Kind::warning: {
        auto* label = static_cast<LineLimitedLabel*>(widget);
        label->setLineLimit(row.lineLimit.value_or(0));
        label->setFullText(shown(row.text));
        label->setContentsMargins(static_cast<int>(row.leadingMargin), 0, 0, 0);
        QPalette palette = label->palette();
        // The secondary colour is derived from the tab's palette, not the label's, because the
        // label's text colour was already replaced by an earlier pass.
        palette.setColor(QPalette::WindowText, row.kind == Kind::warning
                                                   ? warningColor()
                                                   : secondaryColor(this->palette()));
        label->setPalette(palette);
        break;
    }
    }
}

QWidget* GeneralSettingsTabWidget::rowWidget(ID id) const {
    return rows_[static_cast<std::size_t>(id)];
}

// Any direction above 0 means the up arrow, and the rest, 0 included, the down arrow. Ids that are
// not steppers give null.
QWidget* GeneralSettingsTabWidget::stepperButton(ID id, int direction) const {
    const auto& stepper = steppers_[static_cast<std::size_t>(id)];
    if (!stepper)
        return nullptr;
    return direction > 0 ? stepper->up : stepper->down;
}

QWidget* GeneralSettingsTabWidget::bugReportButton() const {
    return bugReport_;
}

QWidget* GeneralSettingsTabWidget::readMeButton() const {
    return readMe_;
}

// Puts the corner at the bottom right, just left of the scroll bar. In a 600 by 400 tab with an 80
// by 44 corner and a 14 pixel bar, it lands at x = 600 - 80 - 14 = 506 and y = 400 - 44 = 356.
void GeneralSettingsTabWidget::placeCorner() {
    corner_->adjustSize();
    auto size = corner_->sizeHint();
    int scrollBar = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->width() : 0;
    corner_->setGeometry(width() - size.width() - scrollBar, height() - size.height(), size.width(),
                         size.height());
    corner_->raise();
}

void GeneralSettingsTabWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCorner();
}

} // namespace settings::views
