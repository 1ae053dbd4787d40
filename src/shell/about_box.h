#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/rich_text.h"
#include "platform/ui/window.h"

namespace shell {

inline constexpr double aboutWindowWidth = 320;
inline constexpr double aboutTextWidth = 280;
inline constexpr double aboutTextInset = 20;
inline constexpr double aboutMaximumTextHeight = 540;
inline constexpr double aboutFooterHeight = 32;
inline constexpr platform::Size aboutMinimumContentSize{320, 192};

// The program's own About window: the bundle's "About.html" scrolling, its dark colours made
// readable in a dark appearance, over a footer with the version and build. Made at the first
// request and shown again at later ones. Main thread.
class AboutBox {
public:
    // The process's one About box.
    static AboutBox& shared();

    // Kept after closing and shown again.
    std::shared_ptr<platform::Window> aboutWindow;

    // Shows the window, making it on first use; without a readable text, the standard About
    // panel instead.
    void showAboutBox();
};

// What the About command calls: shows the shared About box.
void showAboutBox();

// The About text with its foreground colours adapted; none when the resource is missing or
// unreadable.
std::optional<platform::RichText> loadAboutText();
// The colour rule for one run: a dark colour gets its appearance pair, a run without a colour
// the label colour.
void adaptForegroundColor(platform::RichText& text, const std::optional<platform::TextColor>& value,
                          platform::TextRange range);
// The relative luminance of an sRGB colour, from 0 to 1.
double relativeLuminance(platform::Color color);
// A light and dark pair for a dark colour; none to keep the colour as it is.
std::optional<platform::TextColor> darkAppearanceVariant(const platform::TextColor& color);
// "CFBundleShortVersionString", and the build in parentheses when "CFBundleVersion" is a text.
std::optional<std::string> versionDescription();
// The footer with the version; none without one.
std::optional<platform::FooterView> aboutFooterView();
// The window's content: the text scrolling, inset 20 by 20, over the footer.
std::shared_ptr<platform::ScrollingTextView> aboutContentView(platform::RichText text);

} // namespace shell
