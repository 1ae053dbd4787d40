#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A font as the system names it: a family at a size, upright or italic.
struct Font {
    std::string family;
    double pointSize = 0;
    bool italic = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// The system's fonts and their text metrics. Main thread.
class Fonts {
public:
    virtual ~Fonts() = default;
    // The font of menu rows; a size of 0 gives the standard size.
    virtual Font menuFont(double pointSize) = 0;
    // The same family at the same size with the italic trait; none when no such font exists.
    virtual std::optional<Font> italicVariant(const Font& font) = 0;
    // The advance of the text in points, drawn in the font on one line.
    virtual double textWidth(std::string_view text, const Font& font) = 0;
};

Fonts& fonts();

} // namespace platform
