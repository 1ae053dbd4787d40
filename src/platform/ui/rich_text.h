#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/ui/graphics.h"

namespace platform {

// A colour of text: one sRGB colour, a pair of them for the light and the dark appearance, the
// system's label colour (the text colour of the appearance shown) or its link colour.
struct TextColor {
    enum class Kind { srgb, appearancePair, label, link };
    Kind kind = Kind::label;
    // The sRGB colour, or the pair's colour for the light appearance.
    Color color;
    // The pair's colour for the dark appearance.
    Color darkColor;

    static TextColor srgb(Color color) { return {Kind::srgb, color, color}; }
    static TextColor pair(Color light, Color dark) { return {Kind::appearancePair, light, dark}; }
    static TextColor labelColor() { return {}; }
    static TextColor linkColor() { return {Kind::link, {}, {}}; }
    // The colour to draw in the appearance, given the appearance's label colour and link colour
    // (the label colour when none is given).
    Color resolved(bool darkAppearance, Color label, std::optional<Color> link = {}) const;
    friend bool operator==(const TextColor&, const TextColor&) = default;
};

// Positions of a rich text, counted as its system counts them.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What the program sets on runs of a rich text; everything else (fonts, paragraphs, images)
// stays as the document has it.
struct TextAttributes {
    std::optional<TextColor> foregroundColor;
    // The URL text of a link.
    std::optional<std::string> link;
    bool underline = false;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// The system's own form of a read document, which its views show.
class RichTextDocument {
public:
    virtual ~RichTextDocument() = default;
};

// A styled text as read from a document, with the attributes the program reads and changes,
// run by run. The runs cover the text in order, without gaps.
class RichText {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    RichText() = default;
    RichText(std::string string, std::vector<Run> runs,
             std::shared_ptr<const RichTextDocument> document = nullptr);

    // The plain text.
    const std::string& string() const { return string_; }
    std::size_t length() const { return runs_.empty() ? 0 : runs_.back().range.end(); }
    const std::vector<Run>& runs() const { return runs_; }
    const std::shared_ptr<const RichTextDocument>& document() const { return document_; }

    // Calls the visitor for each run with its foreground colour (none where the document sets
    // none). The visitor may change the text's attributes.
    void enumerateForegroundColor(
        const std::function<void(const std::optional<TextColor>&, TextRange)>& visitor) const;
    void setForegroundColor(TextRange range, TextColor color);
    // Calls the visitor for each run with its link (none where there is no link).
    void enumerateLink(
        const std::function<void(const std::optional<std::string>&, TextRange)>& visitor) const;
    void setUnderline(TextRange range, bool underline);

private:
    // Splits the run that holds the position, so that a run starts there.
    void splitAt(std::size_t position);
    // Changes the attributes of the runs in the range, split at its ends.
    void change(TextRange range, const std::function<void(TextAttributes&)>& apply);

    std::string string_;
    std::vector<Run> runs_;
    std::shared_ptr<const RichTextDocument> document_;
};

// Reads and measures rich text. Main thread.
class RichTextSystem {
public:
    virtual ~RichTextSystem() = default;
    // A document in the HTML the system's text views show (a subset with "color" styles and
    // images beside the file).
    virtual std::expected<RichText, Failure> readHTML(const std::filesystem::path& file) = 0;
    // The height the text takes when laid out at the width: its lines from their top, with the
    // fonts' leading.
    virtual double boundingHeight(const RichText& text, double width) = 0;
};

RichTextSystem& richTextSystem();

} // namespace platform
