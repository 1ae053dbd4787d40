/*
 * Reads an HTML file into a QTextDocument and takes from it the plain text and the attribute runs.
 * readHTML() keeps the parsed document with the result, and measuring works on a clone from
 * copy(), so the stored one stays as it was read. The runs use the document's positions, which
 * lets applyForegroundColors() write colours for one appearance back onto such a clone.
 */
#include "platform/linux/qt_rich_text.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cerrno>

namespace platform::linux_desktop {

namespace {

QColor toQColor(Color color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// Without a value the run keeps the default text colour of whatever view shows it, since
// applyForegroundColors() passes it over.
std::optional<TextColor> foregroundOf(const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return std::nullopt;
    auto brush = format.foreground();
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    auto color = brush.color().toRgb();
    return TextColor::srgb(
        Color::srgb(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
}

// The fragments' formats in document order; the positions between them (block separators)
// get runs without attributes, so that the runs cover the whole document.
std::vector<RichText::Run> runsOf(const QTextDocument& document) {
    std::vector<RichText::Run> runs;
    std::size_t covered = 0;
    // Fragments have to arrive in rising order. With covered at 5 and a fragment of length 4 at 6,
    // the gap becomes the run {5, 1}, then {6, 4} follows and covered moves to 10.
    auto add = [&](std::size_t location, std::size_t length, TextAttributes attributes) {
        if (location > covered)
            runs.push_back({{covered, location - covered}, {}});
        runs.push_back({{location, length}, std::move(attributes)});
        covered = location + length;
    };
    for (auto block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            auto fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() <= 0)
                continue;
            auto format = fragment.charFormat();
            TextAttributes attributes{foregroundOf(format)};
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                attributes.link = format.anchorHref().toStdString();
            add(static_cast<std::size_t>(fragment.position()),
                static_cast<std::size_t>(fragment.length()), std::move(attributes));
        }
    // The count includes the last block's separator, which the plain text does not have. An empty
    // document counts 1, so end is 0 and it gets no runs.
    auto end = static_cast<std::size_t>(std::max(document.characterCount() - 1, 0));
    if (end > covered)
        runs.push_back({{covered, end - covered}, {}});
    return runs;
}

// Null when the text has no document or one of another kind; callers need a fallback for that.
const QtRichTextDocument* qtDocument(const RichText& text) {
    return dynamic_cast<const QtRichTextDocument*>(text.document().get());
}

} // namespace

QtRichTextDocument::QtRichTextDocument(std::unique_ptr<QTextDocument> document)
    : document_(std::move(document)) {}

// Defined here because the unique_ptr needs the complete QTextDocument, which the header only
// declares.
QtRichTextDocument::~QtRichTextDocument() = default;

std::unique_ptr<QTextDocument> QtRichTextDocument::copy() const {
    std::unique_ptr<QTextDocument> copy(document_->clone());
    // Relative image names resolve against the file's folder in the copy too.
    copy->setBaseUrl(document_->baseUrl());
    return copy;
}

std::expected<RichText, Failure> QtRichTextSystem::readHTML(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened is reported as unknown, not as missing.
        bool missing = in.error() == QFileDevice::OpenError && !in.exists();
        return std::unexpected(
            Failure::cocoa(missing ? cocoa::fileReadNoSuchFile : cocoa::fileReadUnknown,
                           in.errorString().toStdString()));
    }
    auto html = QString::fromUtf8(in.readAll());
    // readAll() returns what it got before a failure, so only the error state tells a cut-off file
    // from a whole one.
    if (in.error() != QFileDevice::NoError)
        return std::unexpected(
            Failure::cocoa(cocoa::fileReadUnknown, in.errorString().toStdString()));
    auto document = std::make_unique<QTextDocument>();
    auto folder = file.parent_path().string();
    // The closing slash makes the folder itself the base: against /notes/en/ the name a.png gives
    // /notes/en/a.png, while against /notes/en it would give /notes/a.png.
    document->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(folder) + QLatin1Char('/')));
    document->setHtml(html);
    auto string = document->toPlainText().toStdString();
    // Positions count the document's UTF-16 units while the string is UTF-8, so beyond ASCII they
    // are not byte offsets into it. Both are taken before the document is moved away.
    auto runs = runsOf(*document);
    return RichText(std::move(string), std::move(runs),
                    std::make_shared<QtRichTextDocument>(std::move(document)));
}

double QtRichTextSystem::boundingHeight(const RichText& text, double width) {
    auto* source = qtDocument(text);
    if (!source)
        return 0;
    auto document = source->copy();
    // Qt's default margin would otherwise be counted into the height.
    document->setDocumentMargin(0);
    // Wrapping at this width is what makes the height below meaningful; it is set on the clone
    // only.
    document->setTextWidth(width);
    return document->size().height();
}

void applyForegroundColors(const RichText& text, QTextDocument& document, bool darkAppearance,
                           Color labelColor, std::optional<Color> linkColor) {
    QTextCursor cursor(&document);
    auto last = std::max(document.characterCount() - 1, 0);
    for (const auto& run : text.runs()) {
        const auto& foreground = run.attributes.foregroundColor;
        if (!foreground && !run.attributes.underline)
            continue;
        // Both ends are held inside the document, as the cursor refuses positions past it. With
        // last at 10, a run from 8 to 13 colours 8 to 10, and one that starts at 12 is skipped.
        auto start = std::min(static_cast<int>(run.range.location), last);
        auto end = std::min(static_cast<int>(run.range.end()), last);
        if (end <= start)
            continue;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // A fresh format carries only what is set here, so merging it leaves fonts, links and the
        // rest of the text's format alone.
        QTextCharFormat format;
        if (foreground)
            format.setForeground(
                toQColor(foreground->resolved(darkAppearance, labelColor, linkColor)));
        if (run.attributes.underline)
            format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
}

} // namespace platform::linux_desktop
