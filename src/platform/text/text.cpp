/*
 * Answers questions about Unicode text by turning UTF-8 into ICU's UTF-16 strings, working there
 * by code-unit index and turning results back into UTF-8. Several functions take a shortcut for
 * pure ASCII that needs no ICU. Equality and hashing both rest on the NFC form. The functions that
 * split text into characters share one break iterator per thread, so each must give it its own
 * text before moving it.
 */
#include "platform/text/text.h"

#include <functional>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace platform::text {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU objects are not shared across threads: each thread gets its own break iterator.
icu::BreakIterator& characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return it;
    }();
    return *iterator;
}

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: byte 0xC3 would otherwise be negative and pass for
    // ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    auto source = fromUtf8(text);
    // Text already in NFC comes back as its original bytes, with no conversion back from UTF-16.
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status))
        return std::string(text);
    // ICU functions do nothing when handed a status that already holds a failure, so an error from
    // isNormalized() must be cleared before normalize().
    status = U_ZERO_ERROR;
    auto normalized = normalizer->normalize(source, status);
    return U_FAILURE(status) ? std::string(text) : toUtf8(normalized);
}

bool equal(std::string_view a, std::string_view b) {
    // Identical bytes settle it without normalizing. Otherwise "é" as U+00E9 and as "e" plus
    // U+0301 both become U+00E9 and compare equal.
    return a == b || nfc(a) == nfc(b);
}

std::size_t hash(std::string_view text) {
    // Hashes the NFC form so that texts equal() accepts get the same hash, as unordered containers
    // require.
    return std::hash<std::string>()(nfc(text));
}

std::string upper(std::string_view text) {
    // ASCII maps within itself, as ICU's full mapping has it.
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    auto value = fromUtf8(text);
    // The root locale keeps the result independent of the user's settings: "i" becomes "I" even
    // for a Turkish user.
    value.toUpper(icu::Locale::getRoot());
    return toUtf8(value);
}

std::string lower(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    auto value = fromUtf8(text);
    value.toLower(icu::Locale::getRoot());
    return toUtf8(value);
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    if (text.empty())
        return result;
    auto value = fromUtf8(text);
    auto& iterator = characterIterator();
    // The iterator refers to value without copying it, so value must stay alive and unchanged
    // while the loop runs.
    iterator.setText(value);
    int32_t start = iterator.first();
    // Each pair of neighbouring boundaries encloses one character. For "a", "e", U+0301 the
    // boundaries are 0, 1 and 3, giving "a" and "é".
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator.next())
        result.push_back(toUtf8(value.tempSubStringBetween(start, end)));
    return result;
}

std::string firstCharacter(std::string_view text) {
    if (text.empty())
        return {};
    auto value = fromUtf8(text);
    auto& iterator = characterIterator();
    iterator.setText(value);
    iterator.first();
    int32_t end = iterator.next();
    return toUtf8(
        value.tempSubStringBetween(0, end == icu::BreakIterator::DONE ? value.length() : end));
}

std::size_t characterCount(std::string_view text) {
    if (text.empty())
        return 0;
    // In ASCII only CR LF is one character of two.
    if (isAscii(text)) {
        std::size_t count = text.size();
        // Each pair takes one off the byte count, and the search resumes behind it: "a\r\nb" has 4
        // bytes and counts 3.
        for (auto at = text.find("\r\n"); at != text.npos; at = text.find("\r\n", at + 2))
            --count;
        return count;
    }
    auto value = fromUtf8(text);
    auto& iterator = characterIterator();
    iterator.setText(value);
    std::size_t count = 0;
    // The boundary at 0 is not counted; every later one ends a character.
    iterator.first();
    while (iterator.next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::size_t codePointCount(std::string_view text) {
    // Counts a surrogate pair once: U+1F600 is four bytes and two UTF-16 units, but one code
    // point.
    return static_cast<std::size_t>(fromUtf8(text).countChar32());
}

bool isWhiteSpace(std::string_view text) {
    auto value = fromUtf8(text);
    // moveIndex32 steps over a surrogate pair as a whole, so char32At never lands in the middle of
    // one.
    for (int32_t i = 0; i < value.length(); i = value.moveIndex32(i, 1))
        if (!u_hasBinaryProperty(value.char32At(i), UCHAR_WHITE_SPACE))
            return false;
    return true;
}

bool startsWithLetterNumberPunctuationOrSymbol(std::string_view text) {
    auto value = fromUtf8(text);
    if (value.length() == 0)
        return false;
    UChar32 c = value.char32At(0);
    // The tests complement each other: "½" is not alphabetic but has a numeric type. U_GET_GC_MASK
    // turns the general category into a single bit, checked against all P and S categories at
    // once.
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE ||
           (U_GET_GC_MASK(c) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

std::string trimWhiteSpace(std::string_view text) {
    auto value = fromUtf8(text);
    int32_t start = 0;
    int32_t end = value.length();
    while (start < end && u_hasBinaryProperty(value.char32At(start), UCHAR_WHITE_SPACE))
        start = value.moveIndex32(start, 1);
    // end is exclusive, so the code point before it is examined. Text that is all white space
    // already has start equal to end here and gives an empty result.
    while (end > start) {
        int32_t previous = value.moveIndex32(end, -1);
        if (!u_hasBinaryProperty(value.char32At(previous), UCHAR_WHITE_SPACE))
            break;
        end = previous;
    }
    return toUtf8(value.tempSubStringBetween(start, end));
}

bool isValidUtf8(std::string_view bytes) {
    int32_t i = 0;
    auto length = static_cast<int32_t>(bytes.size());
    auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < length) {
        UChar32 c;
        // Moves i past the sequence it reads and sets c negative when that is ill-formed, which
        // includes overlong forms and encoded surrogates.
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string lossyUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    // fromUTF8 substitutes U+FFFD for each ill-formed sequence.
    return toUtf8(fromUtf8(bytes));
}

} // namespace platform::text

namespace platform::text {

namespace {
bool isSpaceOrTab(UChar32 c) {
    // A tab is a control character, not a space separator, so it needs its own test. Line feeds
    // fail both tests and stay, while U+00A0 passes.
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}
} // namespace

std::string trimSpacesAndTabs(std::string_view text) {
    // ASCII's only space separator is the space.
    if (isAscii(text)) {
        auto start = text.find_first_not_of(" \t");
        if (start == text.npos)
            return {};
        // A kept character exists here, so the backward search finds one too. For " a b\t" start
        // is 1 and the last is 3, giving the three bytes "a b".
        return std::string(text.substr(start, text.find_last_not_of(" \t") - start + 1));
    }
    auto value = fromUtf8(text);
    int32_t start = 0;
    int32_t end = value.length();
    while (start < end && isSpaceOrTab(value.char32At(start)))
        start = value.moveIndex32(start, 1);
    while (end > start) {
        int32_t previous = value.moveIndex32(end, -1);
        if (!isSpaceOrTab(value.char32At(previous)))
            break;
        end = previous;
    }
    return toUtf8(value.tempSubStringBetween(start, end));
}

} // namespace platform::text

namespace platform::text {

namespace {

enum class CaseProperty { upper, lower };

bool hasCase(std::string_view character, CaseProperty property) {
    auto value = fromUtf8(character);
    if (value.length() == 0)
        return false;
    UChar32 first = value.char32At(0);
    if (value.countChar32() == 1)
        return u_hasBinaryProperty(first, property == CaseProperty::upper ? UCHAR_UPPERCASE
                                                                          : UCHAR_LOWERCASE);
    // Several code points have no single property to ask. "e" plus U+0301 equals its lower form
    // and differs from its upper form, so it is lower-case; a digit with a combining mark has
    // equal forms and no case.
    auto upperForm = upper(character);
    auto lowerForm = lower(character);
    bool isCased = upperForm != lowerForm;
    return isCased &&
           (property == CaseProperty::upper ? upperForm == character : lowerForm == character);
}

} // namespace

bool isUppercaseCharacter(std::string_view character) {
    return hasCase(character, CaseProperty::upper);
}

bool isLowercaseCharacter(std::string_view character) {
    return hasCase(character, CaseProperty::lower);
}

bool isNumericCharacter(std::string_view character) {
    auto value = fromUtf8(character);
    // The length test comes first because an empty text has no code point to read. "½" counts as
    // well as "7".
    return value.length() > 0 &&
           u_getIntPropertyValue(value.char32At(0), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace platform::text
