#pragma once

#include "platform/ui/font.h"

class QFont;

namespace platform::linux_desktop {

// Qt's menu font and its metrics.
class QtFonts : public Fonts {
public:
    Font menuFont(double pointSize) override;
    std::optional<Font> italicVariant(const Font& font) override;
    double textWidth(std::string_view text, const Font& font) override;
};

// The Qt font of a font.
QFont toQFont(const Font& font);

} // namespace platform::linux_desktop
