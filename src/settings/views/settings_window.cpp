#include "settings/views/settings_window.h"

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/views/general_settings_tab_widget.h"
#include "settings/views/menu_editor_widget.h"

namespace settings::views {

namespace {

// A tab widget lays its pages out only once it is visible, after its children have shown; until
// then the pages' stack takes its own size hint, and every page lays itself out at that size
// first. Given the size it will have, the pages are laid out once.
class SettingsTabs : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

    void sizePages() {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        auto contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
        if (auto* page = currentWidget(); page && page->parentWidget())
            page->parentWidget()->setGeometry(contents);
    }
};

} // namespace

SettingsWindow::SettingsWindow(model::MenuStore& store, QWidget* parent)
    : QWidget(parent), view_(store), tabs_(new SettingsTabs(this)) {
    setWindowTitle(QCoreApplication::translate("PomodeckRevela", "Pomodeck Revela Settings"));
    // The General tab's state is made when it first shows, as a tab's view state is: a window
    // opened on Menu does without it.
    generalPage_ = new QWidget(tabs_);
    generalPage_->installEventFilter(this);
    auto* pageLayout = new QVBoxLayout(generalPage_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    menu_ = new MenuEditorWidget(store, tabs_);
    qreal scale = devicePixelRatioF();
    for (auto tab : SettingsView::tabs) {
        QWidget* page = tab == SettingsTab::general ? generalPage_ : static_cast<QWidget*>(menu_);
        tabs_->addTab(
            page,
            symbolIcon(settingsTabSymbol(tab), 16, palette().color(QPalette::WindowText), scale),
            shown(settingsTabLabel(tab)));
    }
    tabs_->setFixedSize(static_cast<int>(SettingsView::width),
                        static_cast<int>(SettingsView::height));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    static_cast<SettingsTabs*>(tabs_)->sizePages();
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= SettingsView::tabs.size())
            return;
        view_.setSelection(SettingsView::tabs[static_cast<std::size_t>(index)]);
    });
    follower_ = ChangeFollower([this] { (void)view_.selection(); },
                               [this] {
                                   auto index = view_.selection() == SettingsTab::general ? 0 : 1;
                                   if (tabs_->currentIndex() != index)
                                       tabs_->setCurrentIndex(index);
                               });
    tabs_->setCurrentIndex(view_.selection() == SettingsTab::general ? 0 : 1);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == generalPage_ && event->type() == QEvent::Show)
        generalTab();
    return QWidget::eventFilter(watched, event);
}

GeneralSettingsTabWidget* SettingsWindow::generalTab() {
    if (!general_) {
        general_ =
            new GeneralSettingsTabWidget(std::make_unique<GeneralSettingsTab>(), generalPage_);
        generalPage_->layout()->addWidget(general_);
        // Made while its page shows: show it in the same paint, not a pass later.
        if (generalPage_->isVisible()) {
            general_->show();
            generalPage_->layout()->activate();
        }
    }
    return general_;
}

SettingsWindow::~SettingsWindow() = default;

std::unique_ptr<SettingsWindow> makeSettingsWindow(model::MenuStore& store) {
    return std::make_unique<SettingsWindow>(store);
}

void showSettingsWindow(SettingsWindow& window) {
    // A window the user minimized comes back too.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace settings::views
