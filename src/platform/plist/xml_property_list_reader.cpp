#include <charconv>
#include <unicode/utf8.h>

#include "platform/plist/property_list_formats.h"

namespace platform::plist_detail {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accepts a sign, then decimal digits or a 0x prefix with hexadecimal ones: "-0x10" gives -16. The
// magnitude is read unsigned, so from_chars refuses a second sign as in "--5".
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Requiring the parse to reach the end refuses trailing characters, as in "12a"; too large a
    // number sets the error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // 2^63 is the magnitude of the smallest int64, so it is allowed with a minus sign and refused
    // without one.
    constexpr std::uint64_t largest = std::uint64_t{1} << 63;
    if (negative) {
        if (magnitude > largest)
            return std::nullopt;
        // Unsigned subtraction wraps, so even 2^63 becomes the smallest int64 without signed
        // overflow.
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude >= largest)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    // from_chars takes no leading plus, so it is dropped here. "+-1" keeps its plus and is thereby
    // refused, where dropping it would read as -1.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Base64 as property lists hold it: white space anywhere, padding optional.
std::optional<PlistValue::Data> decodeBase64(std::string_view text) {
    PlistValue::Data data;
    data.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int pending = 0;
    bool padded = false;
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = base64Value(c);
        // Once a '=' has been seen, only white space and further '=' may follow.
        if (value < 0 || padded)
            return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++pending == 4) {
            data.push_back(static_cast<std::uint8_t>(bits >> 16));
            data.push_back(static_cast<std::uint8_t>(bits >> 8));
            data.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            pending = 0;
        }
    }
    // A single left-over digit carries 6 bits, too few for a byte.
    if (pending == 1)
        return std::nullopt;
    // Two digits hold 12 bits, of which the low 4 are filler: "TQ" gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, the letter M.
    if (pending == 2) {
        data.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (pending == 3) {
        // Three digits hold 18 bits: two bytes and 2 bits of filler.
        data.push_back(static_cast<std::uint8_t>(bits >> 10));
        data.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return data;
}

// Appends character data with its line ends as XML 1.0 reads them: CR LF and a lone CR become LF.
void appendNormalizingLineEnds(std::string& out, std::string_view text) {
    for (auto cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r')) {
        out.append(text.substr(0, cr));
        out += '\n';
        // Drops the CR together with a directly following LF, so that the pair yields one line
        // end: "a\r\nb\rc" becomes "a\nb\nc".
        text.remove_prefix(text.substr(cr).starts_with("\r\n") ? cr + 2 : cr + 1);
    }
    out.append(text);
}

// The macro does no checking, so the caller must pass a code point up to U+10FFFF that is no
// surrogate. Four bytes hold the longest encoding.
void appendCodePoint(std::string& out, UChar32 c) {
    std::uint8_t buffer[4];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(reinterpret_cast<const char*>(buffer), length);
}

// A reader of the XML property-list dialect: a document holds one value, inside a "plist"
// element or on its own. Recursion is bounded by the depth limit, so no input can exhaust the
// stack; DTD contents are skipped and never define entities.
//
// Read entry by entry, a value that is well-formed XML but cannot be read (a number out of range,
// bad Base64, too many objects) refuses its top-level entry only: the rest of the entry is still
// parsed, but nothing more of it is kept.
class XmlReader {
public:
    explicit XmlReader(std::string_view text, bool byEntry = false)
        : text_(text), byEntry_(byEntry) {}

    std::expected<PlistValue, Failure> read() {
        if (text_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        // Checking everything up front lets the rest work byte by byte: in valid UTF-8 an ASCII
        // delimiter cannot occur inside a longer character.
        if (!isValidUtf8(text_))
            return std::unexpected(readCorrupt());
        PlistValue value;
        if (!readDocument(value))
            return std::unexpected(readCorrupt());
        return value;
    }

    std::expected<PlistEntries, Failure> readEntries() {
        auto value = read();
        if (!value)
            return std::unexpected(value.error());
        return PlistEntries{std::move(*value->asDictionary()), std::move(refusedKeys_)};
    }

private:
    struct Tag {
        // A view into the document, not a copy.
        std::string_view name;
        bool closing = false;
        bool empty = false; // <name/>
    };

    bool readDocument(PlistValue& value) {
        if (!skipMisc())
            return false;
        Tag tag;
        if (!readTag(tag) || tag.closing)
            return false;
        // The wrapper counts neither as an object nor as a level, so the value inside starts at
        // level 1 just as a bare one does. An empty wrapper holds no value and is refused.
        if (tag.name == "plist") {
            if (tag.empty || !skipMisc())
                return false;
            Tag inner;
            if (!readTag(inner) || inner.closing || !readValue(inner, value, 1) || !skipMisc())
                return false;
            Tag end;
            if (!readTag(end) || !end.closing || end.name != "plist")
                return false;
        } else if (!readValue(tag, value, 1)) {
            return false;
        }
        // After the value only white space, comments and the like may follow; anything else leaves
        // pos_ short of the end.
        return skipMisc() && pos_ == text_.size();
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // substr() throws if pos_ is beyond the end, so every step must keep pos_ at or below
    // text_.size().
    bool lookingAt(std::string_view s) const { return text_.substr(pos_).starts_with(s); }

    // Leaves pos_ just after the terminator, or unchanged when there is none.
    bool skipPast(std::string_view terminator) {
        auto found = text_.find(terminator, pos_);
        if (found == std::string_view::npos)
            return false;
        pos_ = found + terminator.size();
        return true;
    }

    // Skips a document type declaration, its internal subset included.
    bool skipDoctype() {
        // The declaration ends at the first '>' outside quotes and brackets. In <!DOCTYPE plist [
        // <!ENTITY a "]>"> ]> the quoted pair is ignored, the next '>' is still inside the
        // bracket, and the last one ends it.
        char quote = 0;
        int brackets = 0;
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos_;
                return true;
            }
        }
        return false;
    }

    // Skips white space, comments, processing instructions and document type declarations.
    bool skipMisc() {
        // Fails only on a construct without an end. It stops at anything else without judging it;
        // stray text is then refused by the caller's readTag() or end check.
        while (!atEnd()) {
            if (isSpace(text_[pos_])) {
                ++pos_;
            } else if (lookingAt("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (lookingAt("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (lookingAt("<!DOCTYPE")) {
                if (!skipDoctype())
                    return false;
            } else {
                break;
            }
        }
        return true;
    }

    // Gives an empty view when no name character is at pos_, which callers treat as an error.
    std::string_view readName() {
        const std::size_t start = pos_;
        while (!atEnd() && isNameChar(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    void skipSpaces() {
        while (!atEnd() && isSpace(text_[pos_]))
            ++pos_;
    }

    // Reads a start, end or empty-element tag; attributes are checked for form and ignored.
    bool readTag(Tag& tag) {
        if (atEnd() || text_[pos_] != '<')
            return false;
        ++pos_;
        // Clears what an earlier use of the same tag object may have left.
        tag = {};
        if (!atEnd() && text_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        tag.name = readName();
        if (tag.name.empty())
            return false;
        // Each pass reads one attribute or finishes the tag.
        for (;;) {
            skipSpaces();
            if (atEnd())
                return false;
            const char c = text_[pos_];
            if (c == '>') {
                ++pos_;
                return true;
            }
            if (c == '/' && !tag.closing && lookingAt("/>")) {
                pos_ += 2;
                tag.empty = true;
                return true;
            }
            // An end tag may hold only white space after its name.
            if (tag.closing || readName().empty())
                return false;
            skipSpaces();
            if (atEnd() || text_[pos_] != '=')
                return false;
            ++pos_;
            skipSpaces();
            if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\''))
                return false;
            // The value runs to the same quote character, so the other kind may appear inside it.
            const char quote = text_[pos_++];
            auto close = text_.find(quote, pos_);
            if (close == std::string_view::npos)
                return false;
            pos_ = close + 1;
        }
    }

    // Called with pos_ on the '&', and moves it past the semicolon.
    bool readEntity(std::string& out) {
        auto semicolon = text_.find(';', pos_);
        // Allows at most 11 characters between '&' and ';', enough for "#x10FFFF", so a distant
        // semicolon does not turn ordinary text into a name.
        if (semicolon == std::string_view::npos || semicolon - pos_ > 12)
            return false;
        const std::string_view name = text_.substr(pos_ + 1, semicolon - pos_ - 1);
        pos_ = semicolon + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            std::string_view digits = name.substr(1);
            int base = 10;
            // Only a small x marks hexadecimal: "&#x41;" and "&#65;" both give A, while "&#X41;"
            // fails as a decimal number.
            if (digits[0] == 'x') {
                base = 16;
                digits.remove_prefix(1);
            }
            std::uint32_t code = 0;
            auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
            // These tests establish what appendCodePoint() relies on. The empty case is "&#x;",
            // and a number too large for 32 bits shows up as an error.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
                code > 0x10FFFF || U_IS_SURROGATE(code))
                return false;
            appendCodePoint(out, static_cast<UChar32>(code));
        } else {
            return false;
        }
        return true;
    }

    // Reads the character data of a text element up to its end tag.
    bool readText(std::string_view element, std::string& out) {
        // Content may come in several pieces, each appended to out: "a<!-- x -->b" reads as "ab".
        for (;;) {
            const auto special = text_.find_first_of("<&", pos_);
            if (special == std::string_view::npos)
                return false;
            // Only literal text is normalized. A carriage return written as "&#13;" goes through
            // readEntity() and is kept.
            appendNormalizingLineEnds(out, text_.substr(pos_, special - pos_));
            pos_ = special;
            if (text_[pos_] == '&') {
                if (!readEntity(out))
                    return false;
            } else if (lookingAt("<![CDATA[")) {
                // Nothing inside a CDATA section is markup, so "&amp;" stays as five characters
                // there.
                pos_ += 9;
                auto end = text_.find("]]>", pos_);
                if (end == std::string_view::npos)
                    return false;
                appendNormalizingLineEnds(out, text_.substr(pos_, end - pos_));
                pos_ = end + 3;
            } else if (lookingAt("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else {
                // Any other '<' must begin the matching end tag, so an element nested in text is
                // refused.
                Tag end;
                return readTag(end) && end.closing && end.name == element;
            }
        }
    }

    // A value that cannot be read: read by entry, its entry is refused and reading goes on.
    bool refuse() {
        if (!byEntry_)
            return false;
        refused_ = true;
        return true;
    }

    bool countObject() {
        if (!byEntry_)
            return ++objects_ <= maximumPlistObjects;
        return ++entryObjects_ + acceptedObjects_ <= maximumPlistObjects || refuse();
    }

    bool readValue(const Tag& tag, PlistValue& value, int level) {
        if (level > maximumPlistDepth || !countObject())
            return false;
        const std::string_view name = tag.name;
        if (byEntry_ && level == 1 && name != "dict")
            return false;
        if (name == "dict")
            return tag.empty ? (value = PlistValue::dictionary(), true)
                             : readDictionary(value, level);
        if (name == "array")
            return tag.empty ? (value = PlistValue::array(), true) : readArray(value, level);
        if (name == "true" || name == "false") {
            value = PlistValue::boolean(name == "true");
            if (tag.empty)
                return true;
            Tag end;
            return skipMisc() && readTag(end) && end.closing && end.name == name;
        }
        std::string content;
        if (!tag.empty && !readText(name, content))
            return false;
        if (name == "string") {
            value = PlistValue::string(std::move(content));
        } else if (name == "integer") {
            auto number = parseInteger(content);
            if (!number)
                return refuse();
            value = PlistValue::integer(*number);
        } else if (name == "real") {
            auto number = parseReal(content);
            if (!number)
                return refuse();
            value = PlistValue::real(*number);
        } else if (name == "date") {
            auto date = parseIsoDate(trimmed(content));
            if (!date)
                return refuse();
            value = PlistValue::date(*date);
        } else if (name == "data") {
            auto data = decodeBase64(content);
            if (!data)
                return refuse();
            value = PlistValue::data(std::move(*data));
        } else {
            return false;
        }
        return true;
    }

    bool readArray(PlistValue& value, int level) {
        PlistValue::Array array;
        for (;;) {
            Tag tag;
            if (!skipMisc() || !readTag(tag))
                return false;
            if (tag.closing) {
                if (tag.name != "array")
                    return false;
                value = PlistValue::array(std::move(array));
                return true;
            }
            if (!readValue(tag, array.emplace_back(), level + 1))
                return false;
            if (refused_)
                array.clear(); // nothing more of a refused entry is kept
        }
    }

    bool readDictionary(PlistValue& value, int level) {
        std::vector<PlistValue::Dictionary::value_type> dictionary;
        const bool entries = byEntry_ && level == 1;
        if (entries)
            acceptedObjects_ = entryObjects_;
        for (;;) {
            Tag tag;
            if (!skipMisc() || !readTag(tag))
                return false;
            if (tag.closing) {
                if (tag.name != "dict")
                    return false;
                // A repeated key keeps its last value.
                value = PlistValue::dictionary(
                    PlistValue::Dictionary::fromEntries(std::move(dictionary)));
                return true;
            }
            if (entries) {
                refused_ = false;
                entryObjects_ = 0;
            }
            if (tag.name != "key" || !countObject())
                return false;
            std::string key;
            if (!tag.empty && !readText("key", key))
                return false;
            Tag valueTag;
            if (!skipMisc() || !readTag(valueTag) || valueTag.closing)
                return false;
            PlistValue element;
            if (!readValue(valueTag, element, level + 1))
                return false;
            if (entries && refused_) {
                refusedKeys_.push_back(std::move(key));
                continue;
            }
            if (entries)
                acceptedObjects_ += entryObjects_;
            if (refused_) {
                dictionary.clear(); // nothing more of a refused entry is kept
                continue;
            }
            dictionary.emplace_back(std::move(key), std::move(element));
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t objects_ = 0;
    // Read by entry: whether the entry being read is refused, the objects it has so far and
    // those of the entries kept.
    bool byEntry_ = false;
    bool refused_ = false;
    std::size_t entryObjects_ = 0;
    std::size_t acceptedObjects_ = 0;
    std::vector<std::string> refusedKeys_;
};

} // namespace

std::expected<PlistValue, Failure> readXml(std::string_view text) {
    return XmlReader(text).read();
}

std::expected<PlistEntries, Failure> readXmlEntries(std::string_view text) {
    return XmlReader(text, true).readEntries();
}

} // namespace platform::plist_detail
