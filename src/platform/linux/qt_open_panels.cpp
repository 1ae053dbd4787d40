/*
 * Shows a Qt file dialog for an open-panel request and hands the outcome to a completion later,
 * after begin has returned. begin sets up a dialog that deletes itself on closing, and a subclass
 * of QFileDialog steps in at accept so that an existing folder can count as a choice. The finished
 * and destroyed handlers share one completion, and whichever runs first empties it.
 */
#include "platform/linux/qt_open_panels.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "platform/files/file_system_path.h"
#include "platform/linux/linux_paths.h"

namespace platform::linux_desktop {

namespace {

// Qt's dialog enters a chosen folder when files may be chosen; this one takes it.
class ChoosingFileDialog : public QFileDialog {
public:
    ChoosingFileDialog(QWidget* parent, bool takesFolders)
        : QFileDialog(parent), takesFolders_(takesFolders) {}

    QStringList chosen;

    void accept() override {
        auto files = selectedFiles();
        // allExist starts out true, so an empty selection has to be ruled out here or it would be
        // accepted with nothing in it.
        if (takesFolders_ && !files.isEmpty()) {
            bool allExist = true;
            for (const auto& file : files) {
                std::error_code error;
                // One missing path settles it: with a present and b missing, allExist ends false
                // and Qt's own accept gets the selection.
                allExist = allExist && std::filesystem::exists(file.toStdString(), error);
            }
            if (allExist) {
                // Set before accept, since that emits finished at once and its handler reads
                // chosen.
                chosen = files;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted)
            chosen = selectedFiles();
    }

private:
    bool takesFolders_;
};

} // namespace

void QtOpenPanels::begin(const OpenPanel& panel, Completion completion) {
    QWidget* window = QApplication::activeWindow();
    bool filesAndFolders = panel.canChooseFiles && panel.canChooseDirectories;
    auto* dialog = new ChoosingFileDialog(window, filesAndFolders);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: the desktop's would enter folders, and could not take both kinds.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // With both kinds allowed this is still a file mode; the dialog's own accept is what lets
    // folders through.
    if (panel.canChooseFiles)
        dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
    else
        dialog->setFileMode(QFileDialog::Directory);
    if (!panel.message.empty())
        dialog->setWindowTitle(QString::fromStdString(panel.message));
    if (!panel.prompt.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    // Qt's dialog would start in the process's working folder.
    std::string folder = panel.directoryURL && panel.directoryURL->isFileURL()
                             ? fileSystemPath(*panel.directoryURL)
                             : homeFolder().string();
    dialog->setDirectory(QString::fromStdString(folder));

    // The completion runs once: when the dialog finishes, or with cancel when it goes first.
    auto pending = std::make_shared<Completion>(std::move(completion));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int result) {
        if (!*pending)
            return;
        // Emptied before the call, so a completion that destroys the dialog is not run again by
        // the destroyed handler.
        auto done = std::exchange(*pending, nullptr);
        std::vector<Url> urls;
        if (result == QDialog::Accepted)
            for (const auto& file : dialog->chosen) {
                std::error_code error;
                auto path = file.toStdString();
                // The error form of is_directory yields false for a path that cannot be examined,
                // instead of throwing.
                urls.push_back(
                    Url::fileURLWithPath(path, std::filesystem::is_directory(path, error)));
            }
        done(result == QDialog::Accepted ? ModalResponse::ok : ModalResponse::cancel,
             std::move(urls));
    });
    // Captures no dialog, which is already largely torn down when destroyed is emitted.
    QObject::connect(dialog, &QObject::destroyed, [pending] {
        if (auto done = std::exchange(*pending, nullptr))
            done(ModalResponse::cancel, {});
    });
    if (window) {
        dialog->open();
    } else {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

} // namespace platform::linux_desktop
