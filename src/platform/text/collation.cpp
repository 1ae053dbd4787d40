/*
 * Orders names through ICU, either by comparing two of them or by turning one into a key that
 * sorts as bytes. Both ways use the calling thread's collator, built on first use and then kept,
 * so a later change of the default locale doesn't reach that thread. Without a collator both fall
 * back to byte order, which keeps keys and comparisons in agreement.
 */
#include "platform/text/collation.h"

#include <cstring>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform::text {

namespace {

std::unique_ptr<icu::Collator> makeCollator() {
    // The C and POSIX locales would order by code point; use the root ordering for them.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::strcmp(locale.getLanguage(), "") == 0 || std::strcmp(locale.getLanguage(), "c") == 0 ||
        std::strcmp(locale.getVariant(), "POSIX") == 0)
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls do nothing when handed a failed status, so it must be cleared before the
        // retry.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!collator)
        return nullptr;
    // Secondary strength ignores case but still separates accents: "Resume" equals "resume" and
    // differs from "résumé".
    collator->setStrength(icu::Collator::SECONDARY);
    status = U_ZERO_ERROR;
    // Digit runs compare as numbers, so "file9" comes before "file10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

icu::Collator* collator() {
    // A null result is kept as well, so a thread whose attempt failed doesn't try again.
    thread_local std::unique_ptr<icu::Collator> instance = makeCollator();
    return instance.get();
}

Ordering byteOrder(std::string_view a, std::string_view b) {
    auto c = a.compare(b);
    return c < 0 ? Ordering::ascending : c == 0 ? Ordering::same : Ordering::descending;
}

} // namespace

Ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    auto* instance = collator();
    if (!instance)
        return byteOrder(a, b);
    UErrorCode status = U_ZERO_ERROR;
    auto result =
        instance->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return byteOrder(a, b);
    return result == UCOL_LESS    ? Ordering::ascending
           : result == UCOL_EQUAL ? Ordering::same
                                  : Ordering::descending;
}

std::string localizedStandardSortKey(std::string_view text) {
    auto* instance = collator();
    if (!instance)
        return std::string(text); // byte order, as the comparison falls back to
    auto value = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string key(64, '\0');
    for (;;) {
        // The returned length is what the whole key needs, final zero included, even if the buffer
        // is too small. A key of 90 bytes reports 90 on the first pass, and the second pass fits
        // after the resize.
        int32_t length = instance->getSortKey(value, reinterpret_cast<uint8_t*>(key.data()),
                                              static_cast<int32_t>(key.size()));
        if (length <= 0)
            return {};
        if (static_cast<std::size_t>(length) <= key.size()) {
            key.resize(static_cast<std::size_t>(length) - 1); // without the final zero byte
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

} // namespace platform::text
