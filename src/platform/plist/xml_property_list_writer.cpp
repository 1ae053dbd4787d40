/*
 * Turns a property list value into an XML plist document. writeXmlPropertyList hands the value to
 * a fresh XmlWriter, whose put walks the tree and appends each node to the shared string out_,
 * calling itself for array elements and dictionary values. Text and keys pass through the escaping
 * path, while numbers, dates and Base64 go in unchanged. A false from any step runs straight up to
 * write, which drops the partial text and returns a failure, so a caller gets a complete document
 * or none.
 */
#include <charconv>
#include <cmath>

#include "platform/plist/property_list_formats.h"

namespace platform {

namespace {

using plist_detail::writeInvalid;

constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n";

// Turns each three bytes into four characters of six bits and pads a short tail. For example "Man"
// gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ=="; empty data adds nothing.
void appendBase64(std::string& out, const PlistValue::Data& data) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t bits = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        // Three bytes fill only 24 bits, so the top six need no mask.
        out += alphabet[bits >> 18];
        out += alphabet[bits >> 12 & 63];
        out += alphabet[bits >> 6 & 63];
        out += alphabet[bits & 63];
    }
    if (i + 1 == data.size()) {
        // One byte left: 0x4D becomes 0x4D0000, whose top two groups are 19 and 16, "T" and "Q".
        const std::uint32_t bits = data[i] << 16;
        out += alphabet[bits >> 18];
        out += alphabet[bits >> 12 & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const std::uint32_t bits = data[i] << 16 | data[i + 1] << 8;
        out += alphabet[bits >> 18];
        out += alphabet[bits >> 12 & 63];
        out += alphabet[bits >> 6 & 63];
        out += '=';
    }
}

class XmlWriter {
public:
    // One object serves one document, since objects_ is not reset between calls.
    std::expected<std::string, Failure> write(const PlistValue& value) {
        out_ = header;
        if (!put(value, 1, 0))
            return std::unexpected(writeInvalid());
        out_ += "</plist>\n";
        // The explicit move is needed because a member, unlike a local, would be copied on return.
        return std::move(out_);
    }

private:
    // Escapes markup and writes CR and DEL as references, so that every text, tabs and line
    // ends included, reads back exactly. Refuses what XML 1.0 cannot hold: the C0 controls but
    // tab, line feed and carriage return, and the noncharacters U+FFFE and U+FFFF.
    bool putEscaped(const std::string& text) {
        if (!plist_detail::isValidUtf8(text))
            return false;
        // Goes byte by byte: the bytes of a multibyte character are all 0x80 or above, so they
        // match no case label and are copied one at a time by the default branch.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            switch (c) {
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            case '&':
                out_ += "&amp;";
                break;
            // A parser turns a bare carriage return into a line feed, so only the reference
            // survives reading.
            case '\r':
                out_ += "&#xD;";
                break;
            case '\x7F':
                out_ += "&#x7F;";
                break;
            case '\t':
            case '\n':
                out_ += c;
                break;
            default:
                // The cast matters where char is signed: without it every byte from 0x80 up would
                // be negative and be refused as a control.
                if (static_cast<unsigned char>(c) < 0x20)
                    return false;
                // Both noncharacters take three bytes in UTF-8; near the end of the text compare
                // looks at fewer bytes and so cannot match.
                if (text.compare(i, 3, "\uFFFE") == 0 || text.compare(i, 3, "\uFFFF") == 0)
                    return false;
                out_ += c;
            }
        }
        return true;
    }

    // When the text is refused the open tag stays in out_, so the caller must give up the whole
    // document.
    bool putElement(std::string_view name, const std::string& text) {
        out_ += '<';
        out_ += name;
        out_ += '>';
        if (!putEscaped(text))
            return false;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
        return true;
    }

    // Does no escaping, so the text must be free of markup characters.
    void putRaw(std::string_view name, std::string_view text) {
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += text;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    void indent(int level) { out_.append(static_cast<std::size_t>(level), '\t'); }

    // The root has level 1 and indentation 0, and both grow by one per container. Each value
    // counts as one object and each dictionary key as another: a dictionary with one string entry
    // counts 3. The limits are checked before anything is written or descended into, which also
    // bounds the recursion.
    bool put(const PlistValue& value, int level, int indentation) {
        if (level > maximumPlistDepth || ++objects_ > maximumPlistObjects)
            return false;
        indent(indentation);
        switch (value.type()) {
        case PlistValue::Type::string:
            return putElement("string", *value.asString());
        case PlistValue::Type::integer: {
            // A 64-bit integer takes at most 20 characters, sign included.
            char buffer[24];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, *value.asInteger()).ptr;
            putRaw("integer", std::string_view(buffer, end));
            return true;
        }
        case PlistValue::Type::real: {
            const double real = *value.asReal();
            // Not-a-number and the infinities get fixed spellings, because to_chars would write
            // "inf" for an infinity.
            if (std::isnan(real)) {
                putRaw("real", "nan");
            } else if (std::isinf(real)) {
                putRaw("real", real > 0 ? "+infinity" : "-infinity");
            } else {
                // The shortest form that reads back as the same double takes at most 24
                // characters, and 0.1 stays "0.1".
                char buffer[32];
                auto end = std::to_chars(buffer, buffer + sizeof buffer, real).ptr;
                putRaw("real", std::string_view(buffer, end));
            }
            return true;
        }
        case PlistValue::Type::boolean:
            out_ += *value.asBoolean() ? "<true/>\n" : "<false/>\n";
            return true;
        case PlistValue::Type::date: {
            auto text = plist_detail::formatIsoDate(*value.asDate());
            if (!text)
                return false;
            putRaw("date", *text);
            return true;
        }
        case PlistValue::Type::data: {
            std::string encoded;
            appendBase64(encoded, *value.asData());
            putRaw("data", encoded);
            return true;
        }
        case PlistValue::Type::array: {
            const auto& array = *value.asArray();
            if (array.empty()) {
                out_ += "<array/>\n";
                return true;
            }
            out_ += "<array>\n";
            for (const PlistValue& element : array)
                if (!put(element, level + 1, indentation + 1))
                    return false;
            indent(indentation);
            out_ += "</array>\n";
            return true;
        }
        case PlistValue::Type::dictionary: {
            const auto& dictionary = *value.asDictionary();
            if (dictionary.empty()) {
                out_ += "<dict/>\n";
                return true;
            }
            out_ += "<dict>\n";
            for (const auto& [key, element] : dictionary) {
                // Counts the key; the value is counted by its own call of put.
                if (++objects_ > maximumPlistObjects)
                    return false;
                indent(indentation + 1);
                if (!putElement("key", key) || !put(element, level + 1, indentation + 1))
                    return false;
            }
            indent(indentation);
            out_ += "</dict>\n";
            return true;
        }
        }
        // Reached only by a type outside the cases above, which fails the document.
        return false;
    }

    std::string out_;
    std::size_t objects_ = 0;
};

} // namespace

std::expected<std::string, Failure> writeXmlPropertyList(const PlistValue& value) {
    return XmlWriter().write(value);
}

} // namespace platform
