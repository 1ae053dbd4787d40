/*
 * Builds Qt fonts from the layer's Font values and measures with them, starting from the font Qt
 * uses for menus. The italic check and the text width both go through toQFont, so they judge the
 * same font.
 */
#include "platform/linux/qt_fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

namespace platform::linux_desktop {

QFont toQFont(const Font& font) {
    QFont made = QApplication::font("QMenu");
    // An empty family, or a size of zero or less, keeps the menu font's own value.
    if (!font.family.empty())
        made.setFamily(QString::fromStdString(font.family));
    if (font.pointSize > 0)
        made.setPointSizeF(font.pointSize);
    made.setItalic(font.italic);
    return made;
}

Font QtFonts::menuFont(double pointSize) {
    QFont font = QApplication::font("QMenu");
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    // The family is the one Qt resolved to, which can differ from the one asked for.
    return {QFontInfo(font).family().toStdString(), font.pointSizeF(), false};
}

std::optional<Font> QtFonts::italicVariant(const Font& font) {
    Font italic = font;
    italic.italic = true;
    // The font that the system would draw: without an italic or oblique face there is none.
    if (!QFontInfo(toQFont(italic)).italic())
        return std::nullopt;
    return italic;
}

double QtFonts::textWidth(std::string_view text, const Font& font) {
    return QFontMetricsF(toQFont(font))
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace platform::linux_desktop
