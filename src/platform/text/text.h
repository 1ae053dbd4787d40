#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Unicode text over ICU. Texts are UTF-8 std::strings. Equality in the model is canonical
// equivalence: compare and hash the NFC form, keep the original text as written.
namespace platform::text {

std::string nfc(std::string_view text);
bool equal(std::string_view a, std::string_view b);
std::size_t hash(std::string_view text);

// Full case mappings with the root locale (ß upper-cases to "SS").
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// User-perceived characters (extended grapheme clusters).
std::vector<std::string> characters(std::string_view text);
std::string firstCharacter(std::string_view text);
std::size_t characterCount(std::string_view text);

// The number of Unicode code points.
std::size_t codePointCount(std::string_view text);

// Whether every code point has the White_Space property (true for the empty text).
bool isWhiteSpace(std::string_view text);
// Removes White_Space code points from both ends.
std::string trimWhiteSpace(std::string_view text);

// Whether the first code point is alphabetic, numeric (any numeric type), punctuation (general
// category P) or a symbol (S); false for the empty text.
bool startsWithLetterNumberPunctuationOrSymbol(std::string_view text);

bool isValidUtf8(std::string_view bytes);
// Decodes bytes as UTF-8, putting U+FFFD in place of every invalid sequence.
std::string lossyUtf8(std::string_view bytes);

// Unicode-equality-aware hashing and comparison for containers keyed by text.
struct Hash {
    std::size_t operator()(std::string_view text) const { return hash(text); }
};
struct Equal {
    bool operator()(std::string_view a, std::string_view b) const { return equal(a, b); }
};

} // namespace platform::text

namespace platform::text {
// Removes spaces (general category Zs) and tabs from both ends; line breaks stay.
std::string trimSpacesAndTabs(std::string_view text);
} // namespace platform::text

namespace platform::text {
// The texts joined as a conjunction list of standard width ("a, b, and c" in English), in the
// locale given by its ICU identifier; with none, the installed system's locale. The texts as
// they are, joined by ", ", when the locale has no list pattern.
std::string conjunctionList(const std::vector<std::string>& items,
                            std::optional<std::string_view> localeIdentifier = std::nullopt);
} // namespace platform::text

namespace platform::text {
// Of one user-perceived character: whether it is upper-case or lower-case (a lone code point by
// its Uppercase or Lowercase property, several by whether case mapping leaves them as they are
// and they have case at all), and whether its first code point is numeric (any numeric type).
bool isUppercaseCharacter(std::string_view character);
bool isLowercaseCharacter(std::string_view character);
bool isNumericCharacter(std::string_view character);
} // namespace platform::text
