/*
 * Shared helpers for the settings views: translated text, fonts scaled from the application's
 * font, colours, tinted symbol icons and the picture under a drag. It also holds a label that cuts
 * its text to a number of lines, recomputed whenever the text, the limit or the width changes, and
 * the object that keeps a change subscription alive.
 */
#include "settings/views/view_support.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QTextLayout>
#include <QWidget>
#include <cmath>

#include "platform/observation.h"
#include "platform/ui/image.h"

namespace settings::views {

namespace {

// Qt gives a point size of -1 for a font set in pixels, so 10 takes its place. The result never
// drops below 6: at 13 points a ratio of 10/13 gives 10, at 7 points it would give 5.4 and becomes
// 6.
QFont scaledFont(double ratio) {
    QFont font = QApplication::font();
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(std::max(6.0, size * ratio));
    return font;
}

} // namespace

QString shown(const SettingsText& text) {
    if (!text.localizable)
        return fromStd(text.text);
    // The lookup key still contains "%lld", so the number goes in only after translation;
    // replacing it earlier would miss the table's entry.
    QString translated = QCoreApplication::translate("PomodeckRevela", text.text.c_str());
    if (text.argument)
        translated.replace(QStringLiteral("%lld"), QString::number(*text.argument));
    return translated;
}

// The body text is 13 points where these are 10, 12 and 11.
QFont captionFont() {
    return scaledFont(10.0 / 13.0);
}
QFont calloutFont() {
    return scaledFont(12.0 / 13.0);
}
QFont smallControlFont() {
    return scaledFont(11.0 / 13.0);
}
// Takes the family from the system's fixed font but the size from the application's font, unless
// that one is set in pixels.
QFont monospacedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF()
                                                             : font.pointSizeF());
    return font;
}

QColor secondaryColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

QColor warningColor() {
    return QColor(0xff, 0x95, 0x00);
}

QIcon symbolIcon(std::string_view name, double pointSize, const QColor& color, qreal scale) {
    auto symbol = platform::systemSymbolImage(name);
    if (!symbol)
        return {};
    auto sized = symbol->withSymbolConfiguration({pointSize, platform::FontWeight::regular});
    if (!sized)
        return {};
    auto bitmap = sized->resized(sized->size(), scale);
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return {};
    // This QImage refers to the bitmap's pixels without copying them, so bitmap must stay alive
    // while mask is drawn.
    QImage mask(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                QImage::Format_RGBA8888_Premultiplied);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter painter(&tinted);
        painter.drawImage(0, 0, mask);
        // SourceIn keeps the fill only where the mask has coverage, in proportion to its alpha, so
        // the symbol's own colours are lost and its soft edges stay.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    // At a scale of 2, a bitmap 32 pixels wide then draws 16 units wide.
    tinted.setDevicePixelRatio(scale);
    return QIcon(QPixmap::fromImage(tinted));
}

QPixmap dragPreview(const QString& title, const QWidget& widget) {
    QFontMetrics metrics(widget.font());
    QSize size(metrics.horizontalAdvance(title) + 16, metrics.height() + 8);
    qreal scale = widget.devicePixelRatioF();
    // The pixmap is allocated in device pixels, while the painting below uses logical units
    // because of the ratio set next.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = widget.palette().color(QPalette::Base);
    background.setAlphaF(0.9f);
    painter.setBrush(background);
    painter.setPen(widget.palette().color(QPalette::Mid));
    // The half-unit inset keeps the one-unit outline inside the pixmap instead of clipping its
    // outer half.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    painter.setPen(widget.palette().color(QPalette::Text));
    painter.setFont(widget.font());
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, title);
    return pixmap;
}

LineLimitedLabel::LineLimitedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString& text) {
    if (text == fullText_ && !this->text().isEmpty())
        return;
    fullText_ = text;
    // 400 is used while the label has no width; resizeEvent cuts the text again for the real one.
    setText(elided(width() > 0 ? width() : 400));
    updateGeometry();
}

void LineLimitedLabel::setLineLimit(int lines) {
    lineLimit_ = lines;
    setText(elided(width() > 0 ? width() : 400));
    updateGeometry();
}

// Lays the text out up to the last permitted line, then squeezes all that remains into that line.
// With a limit of 2 and a second line starting at character 20, the first 20 characters stay and
// everything from there on is elided to one width.
QString LineLimitedLabel::elided(int width) const {
    if (lineLimit_ <= 0 || fullText_.isEmpty())
        return fullText_;
    QTextLayout layout(fullText_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int cut = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (++lines == lineLimit_) {
            cut = line.textStart();
            break;
        }
    }
    layout.endLayout();
    // The text ended before reaching the limit, so nothing is cut.
    if (cut < 0 || layout.lineCount() < lineLimit_)
        return fullText_;
    auto last = fullText_.mid(cut);
    QFontMetrics metrics(font());
    auto elidedLast = metrics.elidedText(last.simplified(), Qt::ElideRight, width);
    if (elidedLast == last.simplified() && cut + last.size() >= fullText_.size())
        return fullText_;
    return fullText_.left(cut) + elidedLast;
}

// Measures a separate label, since the text now shown was cut for the current width and not for
// the one asked about.
int LineLimitedLabel::heightForWidth(int width) const {
    QLabel probe;
    probe.setFont(font());
    probe.setWordWrap(true);
    probe.setText(elided(width));
    return probe.heightForWidth(width);
}

QSize LineLimitedLabel::sizeHint() const {
    auto hint = QLabel::sizeHint();
    return hint;
}

// A minimum width of 0 lets a layout make the label narrower than its longest word.
QSize LineLimitedLabel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    auto text = elided(event->size().width());
    // Setting the text can trigger another layout pass, so it is done only when the cut really
    // changed.
    if (text != this->text())
        setText(text);
}

// Copies share one handle_, which is released when the last of them goes.
ChangeFollower::ChangeFollower(std::function<void()> read, std::function<void()> act)
    : handle_(platform::followChanges(std::move(read), std::move(act))) {}

} // namespace settings::views
