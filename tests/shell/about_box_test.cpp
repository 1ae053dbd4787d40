/*
 * Tests the About box from its colour arithmetic up to the window it opens, with simulated
 * platform services in place of real ones. Every test begins with an About.html in the info keys'
 * folder and a ready-made text registered under that path. A test steers the outcome by changing
 * that file, the registered text, the info keys or the measured text height. The window tests go
 * through the shared AboutBox and then read what the simulated windows, application and rich text
 * system have recorded.
 */
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/sim/sim_application.h"
#include "platform/sim/sim_rich_text.h"
#include "platform/sim/sim_windows.h"
#include "shell/about_box.h"
#include "support/info_keys.h"
#include "support/sim_test.h"

using platform::Color;
using platform::PlistValue;
using platform::RichText;
using platform::TextColor;

namespace {

// The tolerance takes up the rounding of the hue and saturation arithmetic, whose results need not
// equal the decimal literals bit for bit.
void expectNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9);
}

// The grey whose luminance is 0.2.
double greyOfLuminance(double luminance) {
    // Inverts the power part of the sRGB curve, so it does not hold for the very dark greys on the
    // linear part. The three luminance weights add up to 1, so one channel value serves for all
    // three: luminance 0.2 gives about 0.4845.
    return 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
}

class AboutBoxTest : public SimTest {
protected:
    // The members are built before this body runs, so the info keys' folder is already there to
    // take the file.
    AboutBoxTest() {
        aboutFile = info.folder() / "About.html";
        std::ofstream(aboutFile) << "<p>about</p>";
        // The two runs cover the 14 characters without a gap, as start and length, and neither
        // sets a colour.
        rich().documents[aboutFile] = RichText("Title and text", {{{0, 5}, {}}, {{5, 9}, {}}});
    }
    platform::sim::SimRichTextSystem& rich() {
        return sim().get<platform::sim::SimRichTextSystem>();
    }
    platform::sim::SimApplication& application() {
        return sim().get<platform::sim::SimApplication>();
    }
    platform::sim::SimTitledWindows& windows() {
        return sim().get<platform::sim::SimTitledWindows>();
    }

    // These defaults give the footer "2.0 (17)", which the window test expects; a test that needs
    // other keys sets them itself.
    InfoKeys info{{{"CFBundleShortVersionString", PlistValue::string("2.0")},
                   {"CFBundleVersion", PlistValue::string("17")}}};
    std::filesystem::path aboutFile;
};

TEST_F(AboutBoxTest, RelativeLuminance) {
    struct Case {
        Color color;
        double luminance;
    };
    // The pure primaries isolate the three channel weights. 0.04 lies on the linear part of the
    // curve, which divides by 12.92, and 0.5 on the power part: (0.5 + 0.055) / 1.055 to the power
    // 2.4.
    const std::vector<Case> cases{
        {Color::srgb(0, 0, 0), 0},
        {Color::srgb(1, 1, 1), 1},
        {Color::srgb(1, 0, 0), 0.2126},
        {Color::srgb(0, 1, 0), 0.7152},
        {Color::srgb(0, 0, 1), 0.0722},
        {Color::srgb(0.04, 0.04, 0.04), 0.04 / 12.92},
        {Color::srgb(0.5, 0.5, 0.5), std::pow(0.555 / 1.055, 2.4)},
        {Color::srgb(greyOfLuminance(0.2), greyOfLuminance(0.2), greyOfLuminance(0.2)), 0.2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(shell::relativeLuminance(c.color), c.luminance, 1e-9)
            << c.color.red << " " << c.color.green << " " << c.color.blue;
}

TEST_F(AboutBoxTest, DarkColoursGetALightVariantOfTheirHue) {
    struct Case {
        Color color;
        std::optional<Color> dark;
    };
    double grey = greyOfLuminance(0.2);
    // Worked example: (0, 0, 0.5) has saturation 1, which drops to 0.6, and brightness 0.95, so
    // the two low channels become 0.95 × (1 − 0.6) = 0.38. For (0.1, 0.2, 0.1) the saturation of
    // 0.5 stays, giving 0.95 × 0.5 = 0.475. Black has no saturation and turns into a light grey.
    // Alpha passes through unchanged.
    const std::vector<Case> cases{
        {Color::srgb(0, 0, 0), Color::srgb(0.95, 0.95, 0.95)},
        // Hue kept, saturation down to 0.6, brightness up to 0.95.
        {Color::srgb(0, 0, 0.5), Color::srgb(0.38, 0.38, 0.95)},
        {Color::srgb(0.4, 0, 0, 0.5), Color::srgb(0.95, 0.38, 0.38, 0.5)},
        // A low saturation stays; hue 120°.
        {Color::srgb(0.1, 0.2, 0.1), Color::srgb(0.475, 0.95, 0.475)},
        {Color::srgb(0.3, 0.2, 0.0), Color::srgb(0.95, 0.76, 0.38)},
        {Color::srgb(grey, grey, grey), std::nullopt},
        {Color::srgb(1, 1, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.color.red << " " << c.color.green << " " << c.color.blue);
        auto variant = shell::darkAppearanceVariant(TextColor::srgb(c.color));
        ASSERT_EQ(variant.has_value(), c.dark.has_value());
        if (!variant)
            continue;
        EXPECT_EQ(variant->kind, TextColor::Kind::appearancePair);
        // Compared exactly, because the light side has to be the given colour itself, while the
        // dark side is calculated.
        EXPECT_EQ(variant->resolved(false, Color::srgb(0.5, 0.5, 0.5)), c.color)
            << "the light appearance keeps the colour";
        expectNear(variant->resolved(true, Color::srgb(0.5, 0.5, 0.5)), *c.dark);
    }
    for (auto system : {TextColor::labelColor(), TextColor::linkColor(),
                        TextColor::pair(Color::black(), Color::srgb(1, 1, 1))})
        EXPECT_FALSE(shell::darkAppearanceVariant(system)) << "follows the appearance already";
}

TEST_F(AboutBoxTest, TheTextsColoursAreAdaptedRunByRun) {
    auto dark = TextColor::srgb(Color::srgb(0.1, 0.1, 0.3));
    // Its relative luminance is only about 0.15, yet that is bright enough to keep the colour as
    // it is.
    auto light = TextColor::srgb(Color::srgb(0.8, 0.2, 0.2));
    rich().documents[aboutFile] = RichText(
        "Heading plain light link",
        {{{0, 8}, {dark}}, {{8, 6}, {}}, {{14, 6}, {light}}, {{20, 4}, {TextColor::linkColor()}}});
    auto text = shell::loadAboutText();
    ASSERT_TRUE(text);
    // The ranges stay as they were. The dark run becomes a pair, the run without a colour gets the
    // label colour, and the light run and the link keep theirs.
    const std::vector<RichText::Run> expected{
        {{0, 8}, {*shell::darkAppearanceVariant(dark)}},
        {{8, 6}, {TextColor::labelColor()}},
        {{14, 6}, {light}},
        {{20, 4}, {TextColor::linkColor()}},
    };
    EXPECT_EQ(text->runs(), expected);
}

TEST_F(AboutBoxTest, Footers) {
    struct Case {
        const char* name;
        platform::PlistValue::Dictionary keys;
        std::optional<std::string> footer;
    };
    // The version decides whether there is a footer at all; a build number alone gives none. A
    // value of another type than string counts as missing, so an integer build is dropped and an
    // integer version removes the whole footer.
    const std::vector<Case> cases{
        {"version and build",
         {{"CFBundleShortVersionString", PlistValue::string("2.0")},
          {"CFBundleVersion", PlistValue::string("17")}},
         "2.0 (17)"},
        {"no build", {{"CFBundleShortVersionString", PlistValue::string("2.0")}}, "2.0"},
        {"a build that is no text",
         {{"CFBundleShortVersionString", PlistValue::string("2.0")},
          {"CFBundleVersion", PlistValue::integer(17)}},
         "2.0"},
        {"no version", {{"CFBundleVersion", PlistValue::string("17")}}, std::nullopt},
        {"a version that is no text",
         {{"CFBundleShortVersionString", PlistValue::integer(2)}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the earlier keys instead of adding to them; the case without a version depends
        // on the previous version being gone.
        info.set(c.keys);
        EXPECT_EQ(shell::versionDescription(), c.footer);
        auto footer = shell::aboutFooterView();
        ASSERT_EQ(footer.has_value(), c.footer.has_value());
        if (footer) {
            EXPECT_EQ(*footer, (platform::FooterView{*c.footer, 32}));
        }
        auto view = shell::aboutContentView(RichText());
        EXPECT_EQ(view->footer, footer);
        EXPECT_EQ(view->textContainerInset, (platform::Size{20, 20}));
    }
}

TEST_F(AboutBoxTest, TheWindow) {
    // With the inset of 20 above and below, 100.2 gives 140.2, rounded up to 141; the footer's 32
    // bring the height to 173.
    rich().textHeight = 100.2;
    auto& box = shell::AboutBox::shared();
    shell::showAboutBox();
    ASSERT_TRUE(box.aboutWindow);
    auto& window = *box.aboutWindow;
    EXPECT_EQ(window.title(), "About Pomodeck Revela");
    EXPECT_EQ(window.frame().width, 320);
    EXPECT_EQ(window.frame().height, 141 + 32) << "the text rounded up with 40, and the footer";
    EXPECT_EQ(window.styleMask(), 11u);
    EXPECT_EQ(window.contentMinSize(), (platform::Size{320, 192}));
    // The box shows the same window object again after the user has closed it, so closing must not
    // release it.
    EXPECT_FALSE(window.isReleasedWhenClosed());
    EXPECT_TRUE(window.isVisible());
    // The window's 320 less the inset of 20 on either side. The single entry also shows that the
    // text was measured once.
    EXPECT_EQ(rich().measuredWidths, std::vector<double>{280});
    EXPECT_EQ(application().activateCalls, 1);
    auto* view = dynamic_cast<platform::ScrollingTextView*>(window.contentView().get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text.string(), "Title and text");
    EXPECT_EQ(view->footer, (platform::FooterView{"2.0 (17)", 32}));
    auto* peer = platform::sim::SimWindowPeer::of(window);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->calls(platform::WindowAspect::frame), 1) << "centred";
}

TEST_F(AboutBoxTest, Heights) {
    struct Case {
        double measured;
        bool hasVersion;
        double contentHeight;
    };
    // The height is the text plus 40, rounded up, plus 32: 123.01 gives 163.01, then 164, then
    // 196. It stops at 572, which a text of 500 reaches exactly. The first case expects 82, below
    // the minimum content height of 192, so that minimum does not stretch the opening size.
    const std::vector<Case> cases{
        {10, true, 50 + 32},
        {123.01, true, 164 + 32},
        {500, true, 572},
        {499.5, true, 572},
        {2000, true, 572},
        // Without a footer its height is still added; the text fills it.
        {100, false, 140 + 32},
        {2000, false, 572},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measured << (c.hasVersion ? "" : ", no version"));
        if (c.hasVersion)
            info.set({{"CFBundleShortVersionString", PlistValue::string("1.0")}});
        else
            info.set({});
        rich().textHeight = c.measured;
        auto& box = shell::AboutBox::shared();
        // The shared box outlives each case; without the reset it would bring back the window
        // sized for the previous text.
        box.aboutWindow.reset();
        box.showAboutBox();
        ASSERT_TRUE(box.aboutWindow);
        EXPECT_EQ(box.aboutWindow->frame().height, c.contentHeight);
        auto* view =
            dynamic_cast<platform::ScrollingTextView*>(box.aboutWindow->contentView().get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->footer.has_value(), c.hasVersion);
    }
}

TEST_F(AboutBoxTest, ASecondRequestBringsTheSameWindowBack) {
    auto& box = shell::AboutBox::shared();
    box.showAboutBox();
    auto first = box.aboutWindow;
    ASSERT_TRUE(first);
    box.showAboutBox();
    // The second request came while the window was visible, the third comes after it was closed.
    // Both must reuse the window, and each request activates the application.
    windows().userCloses(*first);
    EXPECT_FALSE(first->isVisible());
    shell::showAboutBox();
    EXPECT_EQ(box.aboutWindow, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(windows().windowsCreated(), 1);
    EXPECT_EQ(rich().reads.size(), 1u) << "the text is read once";
    EXPECT_EQ(application().activateCalls, 3);
}

TEST_F(AboutBoxTest, WithoutTheTextTheStandardPanelShowsEachTime) {
    // Removed before the first request, since the result of that first lookup is the one that is
    // kept.
    std::filesystem::remove(aboutFile);
    auto& box = shell::AboutBox::shared();
    box.showAboutBox();
    box.showAboutBox();
    EXPECT_FALSE(box.aboutWindow);
    EXPECT_EQ(application().standardAboutPanels, 2);
    EXPECT_TRUE(windows().windows().empty());
    // The lookup is kept: a text that appears later is not found in this process.
    std::ofstream(aboutFile) << "<p>now</p>";
    box.showAboutBox();
    EXPECT_FALSE(box.aboutWindow);
    EXPECT_EQ(application().standardAboutPanels, 3);
}

TEST_F(AboutBoxTest, AnUnreadableTextFallsBackAndIsTriedAgain) {
    // With no registered text the outcome depends on what lies at the path: first a directory,
    // then a readable file.
    rich().documents.clear();
    std::filesystem::remove(aboutFile);
    // A directory of that name is found but cannot be read. A missing file would not do here,
    // because its failed lookup would be kept and the later file ignored.
    std::filesystem::create_directory(aboutFile);
    auto& box = shell::AboutBox::shared();
    box.showAboutBox();
    EXPECT_FALSE(box.aboutWindow);
    EXPECT_EQ(application().standardAboutPanels, 1);
    std::filesystem::remove(aboutFile);
    std::ofstream(aboutFile) << "<p>readable now</p>";
    box.showAboutBox();
    ASSERT_TRUE(box.aboutWindow) << "no window was stored, so the next request reads again";
    EXPECT_EQ(application().standardAboutPanels, 1);
}

} // namespace
