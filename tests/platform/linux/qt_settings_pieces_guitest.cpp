/*
 * Checks three pieces that turn Qt's objects into the platform's own: key events, clipboard or
 * drag data, and file dialogs. The first two are plain conversions compared with expected values.
 * The dialog tests drive a real QFileDialog: begin() puts it on screen and returns, the test turns
 * the event loop by hand, finds the dialog among the top-level widgets, acts on it, and reads what
 * the callback was given. A QApplication must exist before these tests run.
 */
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "platform/linux/qt_key_events.h"
#include "platform/linux/qt_open_panels.h"
#include "platform/linux/qt_transfer_items.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using platform::KeyEvent;
using platform::ModalResponse;
using platform::TransferItem;
using platform::Url;
using platform::linux_desktop::keyEventFromQt;
namespace flags = platform::event_modifier;

namespace {

// Handling one event may post another, so a single pass might stop before a dialog is shown or its
// answer delivered. Ten passes follow such chains without sleeping.
void pump() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The dialog reads its folder in the background: waits until the selection has come through.
bool pumpUntil(const std::function<bool()>& condition) {
    // Each round waits at least 10 ms, so a condition that stays false gives up after 300 rounds,
    // roughly three seconds or more.
    for (int i = 0; i < 300 && !condition(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(10);
    }
    // Asked once more, so that a change during the last wait still counts. The condition therefore
    // has to bear repeated calls.
    return condition();
}

// Skips hidden dialogs, so one that was dismissed but not yet destroyed isn't mistaken for the one
// just opened. Returns null when none is visible.
QFileDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(QtKeyEvents, AKeyIsReadByItsPositionWithTheModifiersAsBits) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // An X key code; 0 means the event has none, and the Qt key decides instead.
        quint32 scanCode;
        quint32 nativeModifiers;
        QString text;
        KeyEvent expected;
    };
    // Input and result number keys differently: the 46 given for L is an X key code and comes out
    // as 37, while the 46 expected for M is already a result code. The expected characters also
    // differ from the event's text: Caps Lock's "A" becomes "a", and the control character "\x01"
    // becomes "A" because Shift is held.
    std::vector<Case> cases{
        // X key code 46 is the key of L on a PC keyboard, whatever the layout makes of it.
        {"by its X key code",
         Qt::Key_L,
         Qt::MetaModifier | Qt::AltModifier,
         46,
         0,
         "l",
         {37, flags::command | flags::option, "l"}},
        {"Lock is Caps Lock", Qt::Key_A, Qt::NoModifier, 38, 0x2, "A", {0, flags::capsLock, "a"}},
        {"Shift and Control",
         Qt::Key_A,
         Qt::ShiftModifier | Qt::ControlModifier,
         38,
         0,
         "\x01",
         {0, flags::shift | flags::control, "A"}},
        {"the keypad", Qt::Key_1, Qt::KeypadModifier, 87, 0, "1", {83, flags::numericPad, "1"}},
        {"without a key code, by the Qt key",
         Qt::Key_M,
         Qt::MetaModifier,
         0,
         0,
         "",
         {46, flags::command, "m"}},
        {"F5 without a key code", Qt::Key_F5, Qt::NoModifier, 0, 0, "", {96, 0, std::nullopt}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 9, 0, "\x1b", {53, 0, std::nullopt}},
        {"a key with no place here",
         Qt::Key_Launch0,
         Qt::NoModifier,
         0,
         0,
         "",
         {0xffff, 0, std::nullopt}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QKeyEvent event(QEvent::KeyPress, test.key, test.modifiers, test.scanCode, 0,
                        test.nativeModifiers, test.text);
        EXPECT_EQ(keyEventFromQt(event), test.expected);
    }
}

TEST(QtTransferItems, MimeDataCarriesEveryRepresentationAndTheURLsInOneList) {
    TransferItem item;
    // The length is given because the middle byte is a null, at which a plain C string would end
    // after one byte.
    item.setData({"", "application/x-thing"}, std::string("{\0}", 3));
    TransferItem first;
    first.setURL(Url::fileURLWithPath("/tmp/a b.txt"));
    TransferItem second;
    second.setURL(*Url::parse("https://example.org/"));
    auto data = platform::linux_desktop::mimeDataFor({item, first, second});
    EXPECT_EQ(data->data("application/x-thing"), QByteArray("{\0}", 3));
    ASSERT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls()[0].toLocalFile(), "/tmp/a b.txt");
    auto back = platform::transferItemsFromPasteboard(platform::linux_desktop::pasteboardOf(*data));
    // The item without a URL comes back first, then one item for each URL, in their original
    // order.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(*back[0].data({"", "application/x-thing"}), std::string("{\0}", 3));
    EXPECT_EQ(back[1].url(), first.url());
    EXPECT_EQ(back[2].url(), second.url());
}

TEST(QtOpenPanels, AChosenFolderIsTakenNotEnteredAndCancelGivesNothing) {
    TempDir dir;
    auto folder = dir.mkdir("Projects");
    dir.write("Projects/inside.txt", "x");
    auto file = dir.write("notes.txt", "x");
    platform::linux_desktop::QtOpenPanels panels;
    platform::OpenPanel panel{
        true, true, true, false, "Choose a file or folder to add to the menu.", "Add"};

    // Empty means no answer yet, which differs from a cancel that arrived with an empty list.
    std::optional<std::pair<ModalResponse, std::vector<Url>>> answer;
    auto begin = [&] {
        // Clears the previous round's answer, so it can't satisfy the checks of the next one.
        answer.reset();
        panels.begin(panel, [&](ModalResponse response, std::vector<Url> urls) {
            answer.emplace(response, std::move(urls));
        });
        pump();
        return openDialog();
    };
    QWidget window;
    window.show();
    window.activateWindow();
    pump();
    auto* dialog = begin();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Choose a file or folder to add to the menu.");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Add");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_FALSE(answer);
    dialog->setDirectory(QString::fromStdString(dir.path().string()));
    // The user clicks the folder in the dialog's list, which it reads in the background.
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    QModelIndex projects;
    // The rows are searched afresh each round, since the model fills while events are handled; the
    // index stays invalid until the folder's row appears.
    ASSERT_TRUE(pumpUntil([&] {
        auto* files = list->model();
        for (int row = 0; row < files->rowCount(list->rootIndex()); ++row)
            if (files->index(row, 0, list->rootIndex()).data().toString() == "Projects")
                projects = files->index(row, 0, list->rootIndex());
        return projects.isValid();
    }));
    list->selectionModel()->select(projects,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(dialog->selectedFiles(), QStringList{QString::fromStdString(folder.string())});
    // Called by name because QFileDialog keeps accept() protected. In this file mode a stock
    // dialog would enter the selected folder and stay open.
    QMetaObject::invokeMethod(dialog, "accept");
    pump();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, ModalResponse::ok);
    ASSERT_EQ(answer->second.size(), 1u);
    EXPECT_EQ(answer->second[0], Url::fileURLWithPath(folder.string(), true));

    dialog = begin();
    ASSERT_TRUE(dialog);
    dialog->reject();
    pump();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, ModalResponse::cancel);
    EXPECT_TRUE(answer->second.empty());

    // A dialog that goes without an answer still answers once, with cancel.
    dialog = begin();
    ASSERT_TRUE(dialog);
    // No events are pumped afterwards, so the cancel has to arrive during the destruction itself.
    delete dialog;
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, ModalResponse::cancel);
    (void)file;
}

TEST(QtOpenPanels, ThePanelStartsInItsFolderElseInTheHomeFolder) {
    TempDir dir;
    auto home = dir.mkdir("home");
    auto chosen = dir.mkdir("chosen");
    ScopedEnv homeVariable("HOME", home.string());
    platform::linux_desktop::QtOpenPanels panels;
    // Returns an empty string when no dialog appears, which fails the comparison below.
    // ASSERT_TRUE can't be used here, as it returns without a value.
    auto startFolder = [&](std::optional<Url> folder) {
        platform::OpenPanel panel{true, true, true, false, "Choose", "Add", folder};
        panels.begin(panel, [](ModalResponse, std::vector<Url>) {});
        pump();
        auto* dialog = openDialog();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return std::string();
        auto shown = dialog->directory().absolutePath().toStdString();
        // Dismissed so that the next call's search can't find this dialog; its folder was read
        // beforehand, while the dialog surely existed.
        dialog->reject();
        pump();
        return shown;
    };
    EXPECT_EQ(startFolder(std::nullopt), home.string());
    EXPECT_EQ(startFolder(Url::fileURLWithPath(chosen.string(), true)), chosen.string());
}

} // namespace
