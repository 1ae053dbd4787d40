#include "platform/sim/sim_application.h"

#include "platform/text/text.h"

namespace platform::sim {

std::optional<Font> SimFonts::italicVariant(const Font& font) {
    if (!hasItalic)
        return std::nullopt;
    Font italic = font;
    italic.italic = true;
    return italic;
}

double SimFonts::textWidth(std::string_view text, const Font& font) {
    return static_cast<double>(text::codePointCount(text)) * font.pointSize / 2;
}

} // namespace platform::sim
