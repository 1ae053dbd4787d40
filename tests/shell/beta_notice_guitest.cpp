/*
 * Checks the beta notice with Qt doing the real work, from the shipped HTML to the window on
 * screen. The first test follows the text through its stages: loaded and styled into runs,
 * measured, then coloured in a copy of the Qt document for a light and a dark palette. The second
 * opens the window and looks inside its widget for the browser that shows the text.
 */
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/qt_rich_text.h"
#include "platform/linux/qt_window.h"
#include "platform/system.h"
#include "shell/beta_notice.h"

namespace {

// Qt 6 takes float components, hence the casts; alpha keeps its default of 1.
QColor toQColor(platform::Color color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue));
}

// The shipped notice, read by Qt: its link is found, coloured as a link and underlined.
TEST(BetaNoticeOnQt, TheShippedNoticeStylesItsLinks) {
    ASSERT_TRUE(platform::mainBundle().urlForResource("BetaNotice", "html"));
    auto text =
        std::make_shared<shell::BetaNotice>(platform::standardUserDefaults())->loadBetaNoticeText();
    ASSERT_TRUE(text);
    std::vector<std::string> links;
    // Every run must be styled one way or the other, so text that kept the HTML's own colour would
    // fail here.
    for (const auto& run : text->runs()) {
        if (run.attributes.link) {
            links.push_back(*run.attributes.link);
            EXPECT_TRUE(run.attributes.underline);
            EXPECT_EQ(run.attributes.foregroundColor, platform::TextColor::linkColor());
        } else {
            EXPECT_FALSE(run.attributes.underline);
            EXPECT_EQ(run.attributes.foregroundColor, platform::TextColor::labelColor());
        }
    }
    EXPECT_EQ(links, std::vector<std::string>{"Pomodeck%20Revela%20Read%20Me.html"});

    auto height = platform::richTextSystem().boundingHeight(*text, shell::betaNoticeTextWidth);
    EXPECT_GT(height, 60);
    // The 40 stands for the margin of 20 above and below the text.
    EXPECT_LT(height + 40, shell::betaNoticeMaximumContentHeight) << "the shipped text fits";

    // In both palettes the link takes the palette's link colour and the rest its text colour.
    for (bool dark : {false, true}) {
        auto* source = dynamic_cast<const platform::linux_desktop::QtRichTextDocument*>(
            text->document().get());
        ASSERT_TRUE(source);
        // Each palette colours its own copy, so the second pass doesn't start from the first one's
        // colours.
        auto document = source->copy();
        auto label = dark ? platform::Color::srgb(0.9, 0.9, 0.9) : platform::Color::srgb(0, 0, 0);
        auto link = dark ? platform::Color::srgb(0.5, 0.7, 1) : platform::Color::srgb(0, 0, 0.8);
        platform::linux_desktop::applyForegroundColors(*text, *document, dark, label, link);
        int linkCharacters = 0;
        // A fragment is a stretch of text with one format, so visiting the fragments of every
        // block covers the whole document.
        for (auto block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                auto format = it.fragment().charFormat();
                if (format.isAnchor()) {
                    linkCharacters += it.fragment().length();
                    EXPECT_TRUE(format.fontUnderline());
                    EXPECT_EQ(format.foreground().color(), toQColor(link));
                } else {
                    EXPECT_FALSE(format.fontUnderline());
                    EXPECT_EQ(format.foreground().color(), toQColor(label));
                }
            }
        // The space counts as well: 4 + 1 + 2 = 7. The total also guards against a document
        // without an anchor, where the checks in that branch would never run.
        EXPECT_EQ(linkCharacters, 7) << "\"read me\"";
    }
}

TEST(BetaNoticeOnQt, TheWindowShowsTheNoticeInATextBrowser) {
    auto notice = std::make_shared<shell::BetaNotice>(platform::standardUserDefaults());
    notice->showBetaNotice();
    ASSERT_TRUE(notice->window);
    auto& system = platform::System::current().get<platform::linux_desktop::QtTitledWindows>();
    // The notice knows only the platform's window, so the Qt widget behind it has to be looked up
    // in the window system.
    auto* widget = system.widgetOf(*notice->window);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->windowTitle(), "Pomodeck Revela Beta");
    auto* browser = widget->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->toPlainText().contains("This is a beta of Pomodeck Revela"));
    EXPECT_EQ(browser->document()->documentMargin(), 20);
    notice->window->close();
}

} // namespace
