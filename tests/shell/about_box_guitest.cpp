/*
 * Checks the about box first as rich text and then as a Qt window. The first test loads the
 * shipped text, sorts its runs by the kind of their colour and measures its height. The second
 * opens the shared box, compares its window with the same measurement and switches palettes on the
 * live widget, reading the resulting colours back from the browser's document. It ends with the
 * box closed, after showing that a second request brings back the same widget.
 */
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

#include "platform/defaults/bundle.h"
#include "platform/linux/qt_rich_text.h"
#include "platform/linux/qt_window.h"
#include "platform/system.h"
#include "shell/about_box.h"

using platform::TextColor;

namespace {

// The colours the browser shows for each kind of run of the shipped text.
struct ShownColours {
    // An empty list means that the text looked for was not found, so the lists are checked for
    // content before they are looped over.
    std::vector<QColor> heading, plain, grey;
};

// Walks the fragments, the stretches of one format within a block, and files each under the first
// kind that matches. Fragments that match none are left out.
ShownColours shownColours(const QTextDocument& document) {
    ShownColours colours;
    for (auto block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            auto fragment = it.fragment();
            // Images and blank stretches show no text colour.
            if (fragment.text().trimmed().isEmpty() || fragment.charFormat().isImageFormat())
                continue;
            auto colour = fragment.charFormat().foreground().color();
            // Block numbers start at 0, so the name counts as the heading only in the second
            // block. Elsewhere it may be part of ordinary text.
            if (fragment.text().contains("Pomodeck Revela") && block.blockNumber() == 1)
                colours.heading.push_back(colour);
            else if (fragment.text().contains("configuration folder"))
                colours.grey.push_back(colour);
            else if (fragment.text().contains("Give any item"))
                colours.plain.push_back(colour);
        }
    return colours;
}

// The window's background uses Window and WindowText, a text view uses Base and Text, so both
// pairs are set alike. All other roles keep the application's colours.
QPalette paletteOf(QColor window, QColor text) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    return palette;
}

TEST(AboutBoxOnQt, TheShippedTextAdaptsItsDarkColours) {
    ASSERT_TRUE(platform::mainBundle().urlForResource("About", "html"));
    auto text = shell::loadAboutText();
    ASSERT_TRUE(text);
    EXPECT_NE(text->string().find("Pomodeck Revela"), std::string::npos);
    auto heading = platform::Color::srgb(0x1d / 255.0, 0x35 / 255.0, 0x57 / 255.0);
    auto grey = platform::Color::srgb(0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0);
    int pairs = 0, labels = 0, greys = 0;
    for (const auto& run : text->runs()) {
        ASSERT_TRUE(run.attributes.foregroundColor) << "every run has its colour";
        const auto& colour = *run.attributes.foregroundColor;
        // A dark colour comes as a pair, the original for light windows and a lighter one for dark
        // windows.
        if (colour.kind == TextColor::Kind::appearancePair) {
            ++pairs;
            EXPECT_NEAR(colour.color.blue, heading.blue, 1e-3);
            // Blue is the heading's strongest channel, 0x57 / 255 or about 0.34, so its value in
            // the dark colour shows how far the colour was lightened.
            EXPECT_GT(colour.darkColor.blue, 0.94);
        } else if (colour == TextColor::labelColor()) {
            ++labels;
        } else {
            // Whatever is neither a pair nor the label colour has to be the fixed grey, about 0.47
            // in red.
            ++greys;
            EXPECT_NEAR(colour.color.red, grey.red, 1e-3) << "light enough to stay";
        }
    }
    EXPECT_GE(pairs, 2) << "the name and the line under it";
    EXPECT_GT(labels, 0);
    EXPECT_GT(greys, 0);

    // The icon beside the text loads, so it is part of the height.
    auto* document =
        dynamic_cast<const platform::linux_desktop::QtRichTextDocument*>(text->document().get());
    ASSERT_TRUE(document);
    auto copy = document->copy();
    // The address is relative, so it resolves only if the document knows the folder of the page. A
    // failed load gives an invalid value.
    auto image = copy->resource(QTextDocument::ImageResource, QUrl("icons/PomodeckRevela.svg"));
    EXPECT_TRUE(image.isValid()) << "the program's icon beside About.html";

    auto height = platform::richTextSystem().boundingHeight(*text, shell::aboutTextWidth);
    EXPECT_GT(height, 200);
    // The 40 stands for the document margin of 20 above and below the text.
    EXPECT_LT(height + 40, shell::aboutMaximumTextHeight) << "the shipped text needs no scrolling";
}

TEST(AboutBoxOnQt, TheWindowShowsTheTextAndTheVersionInBothPalettes) {
    EXPECT_EQ(shell::versionDescription(), "0.1 (1)");
    shell::showAboutBox();
    auto& box = shell::AboutBox::shared();
    ASSERT_TRUE(box.aboutWindow);
    auto text = shell::loadAboutText();
    ASSERT_TRUE(text);
    auto measured = platform::richTextSystem().boundingHeight(*text, shell::aboutTextWidth);
    // The margins are added before rounding up and the 32 after it: a measured height of 300.2
    // gives 341 + 32 = 373.
    EXPECT_EQ(box.aboutWindow->frame().height, std::ceil(measured + 40) + 32);

    auto& system = platform::System::current().get<platform::linux_desktop::QtTitledWindows>();
    auto* widget = system.widgetOf(*box.aboutWindow);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->windowTitle(), "About Pomodeck Revela");
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->height(), static_cast<int>(box.aboutWindow->frame().height));
    auto* label = widget->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "0.1 (1)");
    auto* browser = widget->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->toPlainText().contains("Your own menu behind the logo"));
    EXPECT_EQ(browser->document()->documentMargin(), 20);
    EXPECT_EQ(browser->cursorWidth(), 0) << "no insertion point in a text that is not edited";
    // The layout has to settle before the scroll bar's range means anything. A maximum of 0 means
    // that there is nothing to scroll.
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->verticalScrollBar()->maximum(), 0) << "the measured height holds the text";

    const QColor headingLight(0x1d, 0x35, 0x57), greyColour(0x77, 0x77, 0x77);
    struct Case {
        const char* name;
        QPalette palette;
        bool dark;
    };
    // The return to a light palette shows that the original colours come back after the dark one,
    // and do not stay lightened.
    const std::vector<Case> cases{
        {"light", paletteOf(QColor(236, 236, 236), QColor(20, 20, 20)), false},
        {"dark", paletteOf(QColor(40, 40, 40), QColor(230, 230, 230)), true},
        {"light again", paletteOf(QColor(250, 250, 250), QColor(0, 0, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The colours are read with no event processing in between, so the text has to be
        // recoloured while the palette change is delivered.
        widget->setPalette(c.palette);
        auto colours = shownColours(*browser->document());
        ASSERT_FALSE(colours.heading.empty());
        ASSERT_FALSE(colours.plain.empty());
        ASSERT_FALSE(colours.grey.empty());
        for (const auto& colour : colours.heading) {
            if (c.dark) {
                // The heading's value is about 0.34 in light palettes and has to rise above 0.94
                // here, while its hue stays.
                EXPECT_GT(colour.valueF(), 0.94) << "light enough on the dark window";
                EXPECT_NEAR(colour.hsvHueF(), headingLight.hsvHueF(), 0.01) << "the same hue";
            } else {
                EXPECT_EQ(colour, headingLight);
            }
        }
        for (const auto& colour : colours.plain)
            EXPECT_EQ(colour, c.palette.color(QPalette::Text)) << "the palette's text colour";
        // The grey is the same in all three palettes.
        for (const auto& colour : colours.grey)
            EXPECT_EQ(colour, greyColour);
    }
    // Made lower by the user, the text scrolls; back at its height, it fits again.
    auto height = widget->height();
    // The height was saved beforehand, as it is needed to undo this.
    widget->resize(320, 240);
    QCoreApplication::processEvents();
    EXPECT_GT(browser->verticalScrollBar()->maximum(), 0);
    widget->resize(320, height);
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->verticalScrollBar()->maximum(), 0);

    box.aboutWindow->close();
    // Closing must only hide the widget, since the pointer is used again below.
    EXPECT_FALSE(widget->isVisible());

    // A second request shows the same window again.
    shell::showAboutBox();
    EXPECT_EQ(system.widgetOf(*box.aboutWindow), widget);
    EXPECT_TRUE(widget->isVisible());
    box.aboutWindow->close();
}

} // namespace
