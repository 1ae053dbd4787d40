/*
 * Builds the update window once with all its widgets and then switches states by changing texts
 * and visibility. The functions that show a state record whether it is an offer and pass the
 * widgets it needs to showOnly(); present() is separate, so a state can change without bringing
 * the window forward. Download, Cancel and links go to the handlers given at construction, while
 * Later and Close go through close() and so reach the closed handler. Handlers that were not set
 * are skipped.
 */
#include "platform/linux/qt_update_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace platform::linux_desktop {

NotesBrowser::NotesBrowser(QWidget* parent) : QTextBrowser(parent) {
    // With this off a click only emits anchorClicked; otherwise the browser would replace the
    // notes with the link's target.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Requests for images and style sheets come here, and each gets an empty answer whatever its URL.
QVariant NotesBrowser::loadResource(int, const QUrl&) {
    return {};
}

UpdateWindow::UpdateWindow(Handlers handlers) : handlers_(std::move(handlers)) {
    setWindowTitle("Software Update");
    setMinimumSize(420, 160);
    headline_ = new QLabel;
    // By default a QLabel guesses the format and would render text that looks like HTML.
    headline_->setTextFormat(Qt::PlainText);
    headline_->setWordWrap(true);
    auto font = headline_->font();
    font.setBold(true);
    headline_->setFont(font);
    detail_ = new QLabel;
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes_ = new NotesBrowser;
    notes_->setMinimumHeight(160);
    QObject::connect(notes_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (handlers_.openLink)
            handlers_.openLink(url);
    });
    progress_ = new QProgressBar;
    download_ = new QPushButton("Download");
    later_ = new QPushButton("Later");
    cancel_ = new QPushButton("Cancel");
    close_ = new QPushButton("Close");
    QObject::connect(download_, &QPushButton::clicked, this, [this] {
        if (handlers_.download)
            handlers_.download();
    });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
        if (handlers_.cancel)
            handlers_.cancel();
    });
    QObject::connect(later_, &QPushButton::clicked, this, [this] { close(); });
    QObject::connect(close_, &QPushButton::clicked, this, [this] { close(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* button : {later_, cancel_, close_, download_})
        buttons->addWidget(button);
    // The widgets were made without a parent. The window's layout adopts them, those in the button
    // row included, so they are deleted with the window.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline_);
    layout->addWidget(detail_);
    // The notes alone stretch, so they take the extra height of a larger window.
    layout->addWidget(notes_, 1);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
}

// The headline and the detail are not in the list and stay visible in each state. A new widget
// that belongs to some states only has to be added to it, or it keeps its last visibility.
void UpdateWindow::showOnly(std::initializer_list<QWidget*> widgets) {
    for (auto* widget :
         std::initializer_list<QWidget*>{notes_, progress_, download_, later_, cancel_, close_})
        widget->setVisible(std::find(widgets.begin(), widgets.end(), widget) != widgets.end());
}

void UpdateWindow::showChecking() {
    showingOffer_ = false;
    headline_->setText("Checking for updates\u2026");
    detail_->clear();
    // An empty range makes the bar a busy indicator, as a check has no known length.
    progress_->setRange(0, 0);
    showOnly({progress_, cancel_});
}

void UpdateWindow::showOffer(const QString& headline, const QString& versions,
                             const QString& notesHtml) {
    showingOffer_ = true;
    headline_->setText(headline);
    detail_->setText(versions);
    notes_->setHtml(notesHtml);
    if (notesHtml.isEmpty())
        showOnly({later_, download_});
    else
        showOnly({notes_, later_, download_});
    download_->setDefault(true);
}

// With 1,310,720 of 5,242,880 bytes received the bar stands at 1280 of 5120. The lower bound of 1
// keeps a total under 1 KiB from giving the range 0 to 0, which would show the busy indicator.
void UpdateWindow::showDownloading(qint64 received, qint64 total) {
    showingOffer_ = false;
    headline_->setText("Downloading the update\u2026");
    detail_->clear();
    // The bar counts in KiB, so that downloads of up to 256 MiB fit an int.
    progress_->setRange(0, static_cast<int>(std::max<qint64>(1, total / 1024)));
    progress_->setValue(static_cast<int>(received / 1024));
    showOnly({progress_, cancel_});
}

void UpdateWindow::showMessage(const QString& headline, const QString& detail) {
    showingOffer_ = false;
    headline_->setText(headline);
    detail_->setText(detail);
    showOnly({close_});
    close_->setDefault(true);
}

void UpdateWindow::present() {
    show();
    raise();
    activateWindow();
}

QString UpdateWindow::headlineText() const {
    return headline_->text();
}

QString UpdateWindow::detailText() const {
    return detail_->text();
}

// Each activation during an offer calls the handler, so it may run several times for one offer. An
// offer that appears in an already active window sends no such event.
bool UpdateWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && showingOffer_ && handlers_.offerGotAttention)
        handlers_.offerGotAttention();
    return QWidget::event(event);
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Asked after the base class has handled the event, so a close that was refused is not
    // reported.
    if (event->isAccepted() && handlers_.closed)
        handlers_.closed();
}

} // namespace platform::linux_desktop
