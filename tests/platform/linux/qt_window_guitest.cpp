#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_rich_text.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/qt_window.h"
#include "platform/sim/sim_workspace.h"
#include "platform/system.h"
#include "support/temp_dir.h"

namespace {

namespace style = platform::window_style;

QWidget& widgetOf(const platform::Window& window) {
    auto* widget =
        platform::System::current().get<platform::linux_desktop::QtTitledWindows>().widgetOf(
            window);
    EXPECT_TRUE(widget);
    return *widget;
}

// A minimum content size limits what the user can resize the window to; the window keeps the
// size it was made with, also when that is smaller.
TEST(QtTitledWindow, AMinimumSizeLeavesTheFrameAsMade) {
    auto window = platform::Window::make({100, 100, 320, 82},
                                         style::titled | style::closable | style::resizable,
                                         platform::BackingStore::buffered, false);
    window->setContentMinSize({320, 192});
    auto& widget = widgetOf(*window);
    EXPECT_EQ(widget.size(), QSize(320, 82));
    EXPECT_EQ(window->frame().height, 82);

    window->setFrame({100, 100, 400, 300});
    EXPECT_EQ(widget.size(), QSize(400, 300));
    EXPECT_EQ(widget.minimumSize(), QSize(320, 192)) << "no smaller than the minimum by hand";
}

// Qt's titled windows over a workspace that only records what it is asked to open, installed in
// place of the program's system for the test, so that no link reaches the real desktop.
class RecordingSystem : public platform::System {
public:
    RecordingSystem() {
        auto& queue =
            provide<platform::MainQueue>(std::make_unique<platform::linux_desktop::QtMainQueue>());
        provide<platform::Screens>(std::make_unique<platform::linux_desktop::QtScreens>(
            get<platform::NotificationCenter>()));
        provide<platform::TitledWindowSystem>(
            std::make_unique<platform::linux_desktop::QtTitledWindows>());
        workspace =
            &provide<platform::Workspace>(std::make_unique<platform::sim::SimWorkspace>(queue));
    }
    ~RecordingSystem() override { destroyFacilities(); }

    platform::sim::SimWorkspace* workspace = nullptr;
};

class QtScrollingTextLinks : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = platform::System::install(nullptr);
        auto system = std::make_unique<RecordingSystem>();
        system_ = system.get();
        platform::System::install(std::move(system));
    }
    void TearDown() override {
        window_.reset();
        platform::System::install(std::move(program_));
    }

    // A shown window whose scrolling text holds one link, as the notices have them: relative,
    // naming a file beside the document.
    QTextBrowser& showTextWithLink() {
        auto file =
            folder_.write("Notice.html", "<p>Plain words first, then the <a "
                                         "href=\"Read%20Me.html\">read me</a> and more words.</p>");
        auto text = platform::linux_desktop::QtRichTextSystem().readHTML(file);
        EXPECT_TRUE(text);
        window_ = platform::Window::make({100, 100, 480, 200},
                                         style::titled | style::closable | style::resizable,
                                         platform::BackingStore::buffered, false);
        window_->setContentView(std::make_shared<platform::ScrollingTextView>(
            text.value(), platform::Size{20, 20}, std::nullopt));
        window_->makeKeyAndOrderFront();
        auto& widget = widgetOf(*window_);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        auto* browser = widget.findChild<QTextBrowser*>();
        EXPECT_TRUE(browser);
        return *browser;
    }

    std::string linkTarget() const {
        return platform::Url::fileURLWithPath((folder_.path() / "Read Me.html").string()).string();
    }

    std::vector<std::string> opened() const {
        std::vector<std::string> texts;
        for (const auto& url : system_->workspace->opened)
            texts.push_back(url.string());
        return texts;
    }

    TempDir folder_;
    std::unique_ptr<platform::System> program_;
    RecordingSystem* system_ = nullptr;
    std::shared_ptr<platform::Window> window_;
};

// The middle of the link's first character, in the browser's viewport.
QPoint linkPosition(QTextBrowser& browser) {
    auto* document = browser.document();
    for (auto block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) {
                QTextCursor cursor(document);
                cursor.setPosition(it.fragment().position());
                auto before = browser.cursorRect(cursor);
                cursor.setPosition(it.fragment().position() + 1);
                auto after = browser.cursorRect(cursor);
                return {(before.left() + after.left()) / 2, before.center().y()};
            }
    ADD_FAILURE() << "no link in the text";
    return {};
}

// The link opens through the workspace, resolved beside the document, whether the user clicks it
// or reaches it with Tab and presses Return; the browser itself goes nowhere and the text stays
// read-only, with no insertion point.
TEST_F(QtScrollingTextLinks, ALinkOpensThroughTheWorkspaceByMouseOrKeyboard) {
    struct Case {
        const char* how;
        std::function<void(QTextBrowser&)> activate;
    };
    const Case cases[] = {
        {"mouse",
         [](QTextBrowser& browser) {
             QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, linkPosition(browser));
         }},
        {"keyboard",
         [](QTextBrowser& browser) {
             QTest::keyClick(&browser, Qt::Key_Tab);
             QTest::keyClick(&browser, Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        system_->workspace->opened.clear();
        auto& browser = showTextWithLink();
        auto shown = browser.toPlainText();
        c.activate(browser);
        EXPECT_EQ(opened(), std::vector<std::string>{linkTarget()});
        EXPECT_TRUE(browser.source().isEmpty()) << "the browser loads nothing itself";
        EXPECT_EQ(browser.toPlainText(), shown);
        EXPECT_TRUE(browser.isReadOnly());
        EXPECT_EQ(browser.cursorWidth(), 0);
    }
}

// Clicking the plain words beside the link opens nothing. Over the link the pointer is the
// pointing hand.
TEST_F(QtScrollingTextLinks, PlainTextOpensNothingAndTheLinkShowsTheHand) {
    auto& browser = showTextWithLink();
    QTest::mouseMove(browser.viewport(), linkPosition(browser));
    EXPECT_EQ(browser.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {},
                      QPoint(24, linkPosition(browser).y()));
    EXPECT_TRUE(opened().empty());
}

} // namespace
