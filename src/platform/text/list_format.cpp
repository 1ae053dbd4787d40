/*
 * Joins texts into an "and" list with ICU's ListFormatter, going from UTF-8 to UTF-16 and back,
 * and falls back to a plain comma join when ICU reports an error.
 */
#include <memory>
#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include "platform/system.h"
#include "platform/text/date_format.h"
#include "platform/text/text.h"

namespace platform::text {

std::string conjunctionList(const std::vector<std::string>& items,
                            std::optional<std::string_view> localeIdentifier) {
    // The locale settings are asked only when no identifier is passed, so a call that names its
    // locale needs no installed system. The copy also gives c_str() its terminating null.
    std::string identifier = localeIdentifier ? std::string(*localeIdentifier)
                                              : facility<LocaleSettings>().localeIdentifier();
    std::vector<icu::UnicodeString> texts;
    texts.reserve(items.size());
    for (const auto& item : items)
        texts.push_back(icu::UnicodeString::fromUTF8(
            icu::StringPiece(item.data(), static_cast<int32_t>(item.size()))));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(
        icu::Locale(identifier.c_str()), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    icu::UnicodeString joined;
    if (formatter && U_SUCCESS(status))
        formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
    // Tested again because format() itself can fail after the formatter was made.
    if (!formatter || U_FAILURE(status)) {
        std::string plain;
        for (const auto& item : items)
            plain += (plain.empty() ? "" : ", ") + item;
        return plain;
    }
    std::string out;
    joined.toUTF8String(out);
    return out;
}

} // namespace platform::text
