#include "platform/linux/qt_menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/input/event_modifiers.h"
#include "platform/input/shortcut_text.h"

namespace platform::linux_desktop {

namespace {

QKeySequence shortcutOf(const MenuRow& row) {
    if (row.keyEquivalent().empty())
        return {};
    auto mask = row.keyEquivalentModifierMask();
    QString text;
    if (mask & event_modifier::control)
        text += QStringLiteral("Ctrl+");
    if (mask & event_modifier::option)
        text += QStringLiteral("Alt+");
    if (mask & event_modifier::shift)
        text += QStringLiteral("Shift+");
    if (mask & event_modifier::command)
        text += QStringLiteral("Meta+");
    return QKeySequence(text + QString::fromStdString(row.keyEquivalent()).toUpper());
}

void addRows(QMenu* qmenu, const Menu& menu, const std::shared_ptr<Menu>& keep) {
    for (const auto& row : menu.items()) {
        if (row->isSeparator()) {
            qmenu->addSeparator();
            continue;
        }
        // With a tab in its text Qt leaves the shortcut column to it, so the key sequence only
        // triggers the row and the column reads as in every other menu.
        auto text = QString::fromStdString(row->displayedText());
        auto shortcut = keyEquivalentText(row->keyEquivalent(), row->keyEquivalentModifierMask());
        if (!shortcut.empty())
            text += '\t' + QString::fromStdString(shortcut);
        auto* action = qmenu->addAction(text);
        action->setShortcut(shortcutOf(*row));
        action->setEnabled(row->isEnabled());
        QObject::connect(action, &QAction::triggered, qmenu,
                         [row, keep] { performRowAction(*row, Event::click(0)); });
    }
}

} // namespace

QMenuBar* makeMenuBar(std::shared_ptr<Menu> mainMenu, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    // Shown in the window on every desktop, never handed to a global menu bar.
    bar->setNativeMenuBar(false);
    if (!mainMenu)
        return bar;
    for (const auto& top : mainMenu->items())
        if (auto& submenu = top->submenu())
            addRows(bar->addMenu(QString::fromStdString(top->displayedText())), *submenu, mainMenu);
    return bar;
}

bool installMenuBar(QWidget& window, std::shared_ptr<Menu> mainMenu) {
    auto* layout = window.layout();
    if (!layout)
        return false;
    layout->setMenuBar(makeMenuBar(std::move(mainMenu), &window));
    return true;
}

} // namespace platform::linux_desktop
