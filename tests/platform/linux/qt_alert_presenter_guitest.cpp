/*
 * Runs real message boxes through the alert presenter and checks what they show and which index
 * they answer. Because runModal blocks until the box closes, each test first arms whenShown with
 * what the user would do, and a timer carries that out from inside the modal loop. Whatever the
 * test wants to know about the box is copied out at that moment and checked after runModal has
 * returned.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/linux/qt_alert_presenter.h"

namespace {

// Waits for the alert to open, then lets the test act on it.
void whenShown(std::function<void(QMessageBox&)> act) {
    // Must be called before runModal, which does not return until somebody answers. The timer has
    // no parent and frees itself after its one use.
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is on screen the timer keeps polling, every 10 ms.
        if (!box || !box->isVisible())
            return;
        // Stopped before acting, so that events handled during the action cannot start it a second
        // time. The deletion is deferred because this code still runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        act(*box);
    });
    timer->start(10);
}

void press(QMessageBox& box, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivered directly and at once, so the key reaches the box whether or not its window has the
    // keyboard focus.
    QCoreApplication::sendEvent(&box, &event);
}

QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (auto* button : box.buttons())
        if (button->text() == title)
            return button;
    // Callers have to check for null before they click.
    return nullptr;
}

} // namespace

TEST(QtAlertPresenter, ShowsTheTextsAndAnswersTheButtonChosen) {
    platform::linux_desktop::QtAlertPresenter presenter;
    platform::Alert alert{"“Restart…” needs permission to control your Mac.",
                          "Allow it first.",
                          {"Open Automation Settings", "Cancel"}};
    // The answer is the position of the title in the alert's button list, so the alert is run once
    // for each title.
    std::vector<std::pair<QString, int>> table{{"Open Automation Settings", 0}, {"Cancel", 1}};
    for (auto& [title, index] : table) {
        QString text, informative;
        QStringList titles;
        whenShown([&](QMessageBox& box) {
            text = box.text();
            informative = box.informativeText();
            for (auto* button : box.buttons())
                titles << button->text();
            auto* button = buttonTitled(box, title);
            ASSERT_TRUE(button);
            button->click();
        });
        EXPECT_EQ(presenter.runModal(alert), index);
        EXPECT_EQ(text.toStdString(), alert.messageText);
        EXPECT_EQ(informative.toStdString(), alert.informativeText);
        // Sorted, so that the order in which the box arranges its buttons does not matter.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{"Cancel", "Open Automation Settings"}));
    }
}

TEST(QtAlertPresenter, EscapeChoosesCancelAndReturnTheFirstButton) {
    platform::linux_desktop::QtAlertPresenter presenter;
    platform::Alert alert{"Question", "", {"Go Ahead", "Other", "Cancel"}};
    whenShown([](QMessageBox& box) { press(box, Qt::Key_Escape); });
    // This alert gives no key equivalents, so Escape finds the button titled Cancel, third in the
    // list and therefore 2.
    EXPECT_EQ(presenter.runModal(alert), 2);
    whenShown([](QMessageBox& box) { press(box, Qt::Key_Return); });
    EXPECT_EQ(presenter.runModal(alert), 0);
}

TEST(QtAlertPresenter, WithoutButtonsThereIsOneOK) {
    platform::linux_desktop::QtAlertPresenter presenter;
    QStringList titles;
    whenShown([&](QMessageBox& box) {
        for (auto* button : box.buttons())
            titles << button->text();
        box.buttons().front()->click();
    });
    // The answer is 0 even though the alert's own list has no entry at that index.
    EXPECT_EQ(presenter.runModal({"Done", "", {}}), 0);
    EXPECT_EQ(titles, QStringList{"OK"});
}

TEST(QtAlertPresenter, KeyEquivalentsAndStyle) {
    platform::linux_desktop::QtAlertPresenter presenter;
    // The last list runs parallel to the titles. Its second entry is the escape character, so
    // Escape answers 1 although no button is called Cancel.
    platform::Alert alert{"Copy Tool to /opt?",
                          "",
                          {"Copy to Applications Folder", "Not Now"},
                          platform::AlertStyle::informational,
                          {"", "\x1b"}};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown([&](QMessageBox& box) {
        icon = box.icon();
        press(box, Qt::Key_Escape);
    });
    EXPECT_EQ(presenter.runModal(alert), 1);
    EXPECT_EQ(icon, QMessageBox::Information);
    whenShown([](QMessageBox& box) { press(box, Qt::Key_Return); });
    EXPECT_EQ(presenter.runModal(alert), 0);
    alert.style = platform::AlertStyle::warning;
    whenShown([&](QMessageBox& box) {
        icon = box.icon();
        box.buttons().front()->click();
    });
    // The answer is ignored, since the box may put either button first; only the icon matters
    // here.
    presenter.runModal(alert);
    EXPECT_EQ(icon, QMessageBox::Warning);
}
