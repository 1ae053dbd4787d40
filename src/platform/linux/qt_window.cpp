#include "platform/linux/qt_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/desktop/workspace.h"
#include "platform/linux/qt_rich_text.h"
#include "platform/linux/qt_screens.h"

namespace platform::linux_desktop {

namespace {

Color toColor(const QColor& qt) {
    auto rgb = qt.toRgb();
    return Color::srgb(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

// The palette is dark when its window is darker than its text.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

// The scrolling text with its footer. Its colour pairs resolve for the palette, again whenever
// the palette changes.
class ScrollingTextWidget : public QWidget {
public:
    explicit ScrollingTextWidget(const ScrollingTextView& content) : text_(content.text) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        browser_ = new QTextBrowser(this);
        browser_->setFrameShape(QFrame::NoFrame);
        browser_->setOpenLinks(false);
        browser_->setOpenExternalLinks(false);
        // Links open through the workspace, as the desktop opens them; a relative one names a
        // file beside the document.
        QObject::connect(browser_, &QTextBrowser::anchorClicked, browser_,
                         [browser = browser_](const QUrl& url) {
                             auto target = browser->document()->baseUrl().resolved(url);
                             auto text = target.toString(QUrl::FullyEncoded).toStdString();
                             if (auto parsed = Url::parse(text))
                                 workspace().openURL(*parsed);
                         });
        browser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        browser_->setLineWrapMode(QTextEdit::WidgetWidth);
        // Links take clicks, Tab and Return as well as selection; the text is never edited.
        browser_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                          Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
        // No background: the window's shows through.
        browser_->viewport()->setAutoFillBackground(false);
        browser_->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
        inset_ = content.textContainerInset;
        layout->addWidget(browser_, 1);
        if (content.footer) {
            auto* footer = new QWidget(this);
            footer->setFixedHeight(static_cast<int>(content.footer->height));
            auto* line = new QFrame(footer);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            auto* footerLayout = new QVBoxLayout(footer);
            footerLayout->setContentsMargins(0, 0, 0, 0);
            footerLayout->setSpacing(0);
            footerLayout->addWidget(line, 0, Qt::AlignTop);
            label_ = new QLabel(QString::fromStdString(content.footer->label), footer);
            label_->setAlignment(Qt::AlignCenter);
            auto small = label_->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            label_->setFont(small);
            footerLayout->addWidget(label_, 1);
            layout->addWidget(footer, 0);
        }
        showText();
    }

    QTextBrowser* browser() const { return browser_; }
    QLabel* footerLabel() const { return label_; }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !changing_)
            showText();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Once the text view has laid out its own parts for the new size.
        QMetaObject::invokeMethod(
            this, [this] { settleScroller(); }, Qt::QueuedConnection);
    }

private:
    // A scroller shown while the text was laid out narrower (before the window had its size)
    // keeps the text narrow, and so tall enough to keep the scroller: it goes when the text fits
    // without it.
    void settleScroller() {
        browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (browser_->document()->size().height() > browser_->viewport()->height())
            browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    void showText() {
        changing_ = true;
        auto palette = this->palette();
        bool dark = isDark(palette);
        auto* source = dynamic_cast<const QtRichTextDocument*>(text_.document().get());
        std::unique_ptr<QTextDocument> document = source ? source->copy() : nullptr;
        if (!document) {
            document = std::make_unique<QTextDocument>();
            document->setPlainText(QString::fromStdString(text_.string()));
        }
        document->setDocumentMargin(inset_.width);
        applyForegroundColors(text_, *document, dark, toColor(palette.color(QPalette::Text)),
                              toColor(palette.color(QPalette::Link)));
        document->setParent(browser_);
        auto* previous = shown_;
        shown_ = document.release();
        browser_->setDocument(shown_);
        // Selectable, not editable: no insertion point blinks in it. The width is the
        // document's layout's, so it is set for each document.
        browser_->setCursorWidth(0);
        delete previous;
        settleScroller();
        if (label_) {
            auto secondary = label_->palette();
            secondary.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
            label_->setPalette(secondary);
        }
        changing_ = false;
    }

    RichText text_;
    Size inset_;
    QTextBrowser* browser_ = nullptr;
    QLabel* label_ = nullptr;
    QTextDocument* shown_ = nullptr;
    bool changing_ = false;
};

} // namespace

// The decorated top-level window. It tells the front object when the user closes, minimises or
// restores it.
class QtWindowWidget : public QMainWindow {
public:
    explicit QtWindowWidget(Window& window) : window_(window) {}

protected:
    // Also runs when windowChanged() closes the widget for the front object, which is then told of
    // its own close. Hiding the window sends no close event and reports nothing.
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        if (event->isAccepted())
            window_.systemChangedState(false, false);
    }
    void changeEvent(QEvent* event) override {
        QMainWindow::changeEvent(event);
        // State changes of a hidden widget are not reported. Minimising a visible one sends
        // (false, true); restoring it, and maximising it too, sends (true, false).
        if (event->type() == QEvent::WindowStateChange && isVisible())
            window_.systemChangedState(!isMinimized(), isMinimized());
    }

private:
    Window& window_;
};

QtWindowPeer::QtWindowPeer(Window& window, QtTitledWindows& system)
    : window_(window), system_(system), widget_(std::make_unique<QtWindowWidget>(window)) {
    // The table holds bare pointers to window and peer, so the system has to outlive its peers.
    system_.peers_[&window_] = this;
    auto style = window.styleMask();
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (style & window_style::closable)
        flags |= Qt::WindowCloseButtonHint;
    if (style & window_style::miniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & window_style::resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    // Set before the window is first shown, because changing the flags hides a visible widget.
    widget_->setWindowFlags(flags);
    place();
}

QtWindowPeer::~QtWindowPeer() {
    system_.peers_.erase(&window_);
}

QWidget& QtWindowPeer::widget() {
    return *widget_;
}

// The window's frame is the area of the content, without menu bar or decoration, so a menu bar is
// added above it. With the content's top at 300, a height of 400 and a menu of 25, the widget goes
// to y 275 with height 425 and the content stays at 300.
void QtWindowPeer::place() {
    auto qt = desktop::fromScreen(window_.frame());
    int menuHeight = widget_->menuWidget() ? widget_->menuWidget()->sizeHint().height() : 0;
    widget_->setGeometry(static_cast<int>(qt.x), static_cast<int>(qt.y) - menuHeight,
                         static_cast<int>(qt.width), static_cast<int>(qt.height) + menuHeight);
    // Needed after the move: a window of fixed size is still held to its old limits by
    // setGeometry(), and gets its new size from setFixedSize() in here.
    updateSizeLimits();
}

void QtWindowPeer::updateSizeLimits() {
    int menuHeight = widget_->menuWidget() ? widget_->menuWidget()->sizeHint().height() : 0;
    auto frame = window_.frame();
    if (window_.styleMask() & window_style::resizable) {
        // The minimum holds for the user's resizing; Qt would also grow a window made smaller.
        auto minimum = window_.contentMinSize();
        widget_->setMinimumSize(static_cast<int>(std::min(minimum.width, frame.width)),
                                static_cast<int>(std::min(minimum.height, frame.height)) +
                                    menuHeight);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        widget_->setFixedSize(static_cast<int>(frame.width),
                              static_cast<int>(frame.height) + menuHeight);
    }
}

void QtWindowPeer::windowChanged(WindowAspect aspect) {
    switch (aspect) {
    case WindowAspect::title:
        widget_->setWindowTitle(QString::fromStdString(window_.title()));
        break;
    case WindowAspect::content: {
        // Stays null for content of neither kind, which leaves the window empty.
        QWidget* central = nullptr;
        const auto& content = window_.contentView();
        if (auto* text = dynamic_cast<const ScrollingTextView*>(content.get()))
            central = new ScrollingTextWidget(*text);
        else if (auto* hosted = dynamic_cast<const WidgetContent*>(content.get()))
            central = hosted->makeWidget().release();
        // The main window takes ownership, hence the release() above, and disposes of the earlier
        // central widget.
        widget_->setCentralWidget(central);
        break;
    }
    case WindowAspect::contentMinSize:
        updateSizeLimits();
        break;
    case WindowAspect::frame:
        place();
        break;
    case WindowAspect::menuBar:
        // Realised by the menu system once it can show menus in a bar.
        break;
    case WindowAspect::ordering:
        // Tested first because a minimised window is reported as not visible, and would otherwise
        // end in hide().
        if (window_.isMiniaturized()) {
            widget_->showMinimized();
        } else if (window_.isVisible()) {
            // show() alone would leave the window minimised. showNormal() also undoes maximising,
            // so it is kept for this case.
            if (widget_->isMinimized())
                widget_->showNormal();
            else
                widget_->show();
            widget_->raise();
            widget_->activateWindow();
        } else {
            widget_->hide();
        }
        break;
    case WindowAspect::closed:
        widget_->close();
        break;
    }
}

std::unique_ptr<WindowPeer> QtTitledWindows::makeWindowPeer(Window& window) {
    return std::make_unique<QtWindowPeer>(window, *this);
}

// Null for a window without a living peer. The widget belongs to the peer, so the pointer must not
// be kept beyond it.
QWidget* QtTitledWindows::widgetOf(const Window& window) const {
    auto it = peers_.find(&window);
    return it == peers_.end() ? nullptr : &it->second->widget();
}

} // namespace platform::linux_desktop
