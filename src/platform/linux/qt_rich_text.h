#pragma once

#include <memory>

#include "platform/ui/rich_text.h"

class QTextDocument;

namespace platform::linux_desktop {

// A read document as Qt holds it; views show copies of it.
class QtRichTextDocument : public RichTextDocument {
public:
    explicit QtRichTextDocument(std::unique_ptr<QTextDocument> document);
    ~QtRichTextDocument() override;
    // A copy for a view or a measurement, with the text's own colours set on it.
    std::unique_ptr<QTextDocument> copy() const;

private:
    std::unique_ptr<QTextDocument> document_;
};

// Rich text in QTextDocument: Qt's rich-text HTML, images found beside the file. Positions are
// the document's.
class QtRichTextSystem : public RichTextSystem {
public:
    std::expected<RichText, Failure> readHTML(const std::filesystem::path& file) override;
    double boundingHeight(const RichText& text, double width) override;
};

// Sets the text's foreground colours and underlines on a copy of its document for an
// appearance; the link colour is the label colour when none is given.
void applyForegroundColors(const RichText& text, QTextDocument& document, bool darkAppearance,
                           Color labelColor, std::optional<Color> linkColor = {});

} // namespace platform::linux_desktop
