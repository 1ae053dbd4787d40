#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::linux_desktop {

// Release notes from the feed: shown, never fetched from. Links go to the handler.
class NotesBrowser : public QTextBrowser {
public:
    explicit NotesBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The "Software Update" window: one state at a time (a check, an offer with its notes, a
// download, an outcome), each said in plain sentences. Feed texts are never read as markup,
// except the notes, which load nothing.
class UpdateWindow : public QWidget {
public:
    struct Handlers {
        std::function<void()> download;
        std::function<void()> cancel;
        // The window was closed (by its button or its frame).
        std::function<void()> closed;
        // The window became active while it shows an offer.
        std::function<void()> offerGotAttention;
        std::function<void(const QUrl&)> openLink;
    };

    explicit UpdateWindow(Handlers handlers);

    void showChecking();
    void showOffer(const QString& headline, const QString& versions, const QString& notesHtml);
    void showDownloading(qint64 received, qint64 total);
    // An outcome: up to date, saved, or an error.
    void showMessage(const QString& headline, const QString& detail);

    bool isShowingOffer() const { return showingOffer_; }
    // Brings the window forward.
    void present();

    // For tests: what the window says now.
    QString headlineText() const;
    QString detailText() const;
    QPushButton* downloadButton() const { return download_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* closeButton() const { return close_; }
    NotesBrowser* notes() const { return notes_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showOnly(std::initializer_list<QWidget*> widgets);

    Handlers handlers_;
    QLabel* headline_;
    QLabel* detail_;
    NotesBrowser* notes_;
    QProgressBar* progress_;
    QPushButton* download_;
    QPushButton* later_;
    QPushButton* cancel_;
    QPushButton* close_;
    bool showingOffer_ = false;
};

} // namespace platform::linux_desktop
