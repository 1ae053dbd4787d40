/*
 * Loads an HTML text, turns its dark foreground colours into light and dark pairs and shows it in
 * a window sized from the measured text. A request runs through the shared box to loadAboutText,
 * where each colour run passes through adaptForegroundColor and darkAppearanceVariant. The
 * window's pointer is kept, so a later request only brings it forward. A missing piece travels up
 * as an empty optional: without a text the standard panel opens, without a version the content
 * gets no footer.
 */
#include "shell/about_box.h"

#include <algorithm>
#include <cmath>

#include "platform/defaults/bundle.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "shell/kept_resource.h"
#include "shell/text_window.h"

namespace shell {

namespace {

// Below this luminance a text colour is too dark to read on a dark background.
constexpr double darkColorLuminance = 0.15;
// The two limits make the dark variant a pale tint of the same hue. Navy (0, 0, 0.5) has
// saturation 1 and brightness 0.5; they become 0.6 and 0.95, which gives (0.38, 0.38, 0.95). Black
// has no saturation and becomes the grey (0.95, 0.95, 0.95).
constexpr double darkVariantMaximumSaturation = 0.6;
constexpr double darkVariantMinimumBrightness = 0.95;

struct HueSaturationBrightness {
    double hue = 0; // 0 to 1
    double saturation = 0;
    double brightness = 0;
};

// The largest channel picks the part of the colour wheel, and the difference of the other two
// places the hue within it, counted in sixths of a turn.
HueSaturationBrightness hsbOf(platform::Color color) {
    double maximum = std::max({color.red, color.green, color.blue});
    double minimum = std::min({color.red, color.green, color.blue});
    double chroma = maximum - minimum;
    HueSaturationBrightness hsb{0, maximum > 0 ? chroma / maximum : 0, maximum};
    // A grey has no hue, and going on would divide by a chroma of zero; hue stays 0.
    if (chroma <= 0)
        return hsb;
    double sector;
    // Adding 6 before the remainder keeps the sector from going negative when blue exceeds green:
    // (1, 0, 0.5) gives -0.5 + 6 = 5.5, while (1, 0.5, 0) gives 6.5 and wraps to 0.5.
    if (maximum == color.red)
        sector = std::fmod((color.green - color.blue) / chroma + 6, 6);
    else if (maximum == color.green)
        sector = (color.blue - color.red) / chroma + 2;
    else
        sector = (color.red - color.green) / chroma + 4;
    hsb.hue = sector / 6;
    return hsb;
}

// The inverse of hsbOf: chroma and the middle channel are placed by sector, then all three
// channels are raised by the same amount.
platform::Color colorOf(HueSaturationBrightness hsb, double alpha) {
    // The remainder turns a hue of 1 into 0, as both mean red.
    double sector = std::fmod(hsb.hue, 1.0) * 6;
    double chroma = hsb.brightness * hsb.saturation;
    // The middle channel rises and falls across each pair of sectors: at sector 0.5 it is half the
    // chroma, at 1 the full chroma, at 2 zero again.
    double second = chroma * (1 - std::fabs(std::fmod(sector, 2) - 1));
    double red = 0, green = 0, blue = 0;
    switch (static_cast<int>(sector)) {
    case 0:
        red = chroma, green = second;
        break;
    case 1:
        red = second, green = chroma;
        break;
    case 2:
        green = chroma, blue = second;
        break;
    case 3:
        green = second, blue = chroma;
        break;
    case 4:
        red = second, blue = chroma;
        break;
    default:
        red = chroma, blue = second;
        break;
    }
    // Lifts the largest channel to exactly the brightness and the smallest to brightness minus
    // chroma.
    double base = hsb.brightness - chroma;
    return platform::Color::srgb(red + base, green + base, blue + base, alpha);
}

// A value that is present but not a text counts as missing.
std::optional<std::string> infoText(std::string_view key) {
    auto value = platform::mainBundle().objectForInfoDictionaryKey(key);
    if (!value || !value->asString())
        return std::nullopt;
    return std::string(*value->asString());
}

} // namespace

AboutBox& AboutBox::shared() {
    return platform::System::current().sharedInstance<AboutBox>(
        [] { return std::make_unique<AboutBox>(); });
}

void AboutBox::showAboutBox() {
    if (aboutWindow) {
        bringToFront(*aboutWindow);
        return;
    }
    auto text = loadAboutText();
    if (!text) {
        platform::application().orderFrontStandardAboutPanel();
        return;
    }
    double measured = platform::richTextSystem().boundingHeight(*text, aboutTextWidth);
    // The inset counts twice, above and below. A measured 299.4 gives 339.4, rounded up to 340,
    // and with the footer a content height of 372; a measured 700 is held at 540 + 32 = 572 and
    // the rest scrolls.
    double textHeight = std::ceil(measured + 2 * aboutTextInset);
    double contentHeight = std::min(aboutMaximumTextHeight, textHeight) + aboutFooterHeight;
    aboutWindow = makeTextWindow({0, 0, aboutWindowWidth, contentHeight}, "About Pomodeck Revela",
                                 aboutContentView(std::move(*text)), aboutMinimumContentSize);
    bringToFront(*aboutWindow);
}

void showAboutBox() {
    AboutBox::shared().showAboutBox();
}

std::optional<platform::RichText> loadAboutText() {
    const auto& resource = keptResource("About", "html");
    if (!resource)
        return std::nullopt;
    auto read = platform::richTextSystem().readHTML(*resource);
    if (!read)
        return std::nullopt;
    platform::RichText text = std::move(*read);
    text.enumerateForegroundColor(
        [&text](const std::optional<platform::TextColor>& value, platform::TextRange range) {
            adaptForegroundColor(text, value, range);
        });
    return text;
}

void adaptForegroundColor(platform::RichText& text, const std::optional<platform::TextColor>& value,
                          platform::TextRange range) {
    if (!value) {
        text.setForegroundColor(range, platform::TextColor::labelColor());
        return;
    }
    if (auto variant = darkAppearanceVariant(*value))
        text.setForegroundColor(range, *variant);
}

double relativeLuminance(platform::Color color) {
    // Undoes the sRGB transfer curve, since the channel weights hold for linear light only. A grey
    // of 0.5 comes to about 0.21 and is kept by darkAppearanceVariant; a grey of 0.4 comes to
    // about 0.13 and gets a pair.
    auto linear = [](double component) {
        return component <= 0.04045 ? component / 12.92
                                    : std::pow((component + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

std::optional<platform::TextColor> darkAppearanceVariant(const platform::TextColor& color) {
    // Only a plain sRGB colour converts; the system's own colours already follow the appearance.
    if (color.kind != platform::TextColor::Kind::srgb)
        return std::nullopt;
    const auto& light = color.color;
    if (relativeLuminance(light) >= darkColorLuminance)
        return std::nullopt;
    auto hsb = hsbOf(light);
    hsb.saturation = std::min(hsb.saturation, darkVariantMaximumSaturation);
    hsb.brightness = std::max(hsb.brightness, darkVariantMinimumBrightness);
    // The light member is the colour as it was, so only the dark appearance changes; alpha is the
    // same in both.
    return platform::TextColor::pair(light, colorOf(hsb, light.alpha));
}

std::optional<std::string> versionDescription() {
    auto version = infoText("CFBundleShortVersionString");
    if (!version)
        return std::nullopt;
    // Version 1.2 with build 34 reads "1.2 (34)"; without a build text the version stands alone.
    if (auto build = infoText("CFBundleVersion"))
        *version += " (" + *build + ")";
    return version;
}

std::optional<platform::FooterView> aboutFooterView() {
    auto version = versionDescription();
    if (!version)
        return std::nullopt;
    return platform::FooterView{*version, aboutFooterHeight};
}

std::shared_ptr<platform::ScrollingTextView> aboutContentView(platform::RichText text) {
    return std::make_shared<platform::ScrollingTextView>(
        std::move(text), platform::Size{aboutTextInset, aboutTextInset}, aboutFooterView());
}

} // namespace shell
