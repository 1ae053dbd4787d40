/*
 * Orders texts by the rules of the user's language, either by comparing two directly or by
 * building a key whose plain byte order follows the same rules. Both use one ICU collator per
 * thread, set up on first use, so they share its strength and number handling.
 */
#include "platform/collation.h"

#include <cstring>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform::text {

namespace {

// The user's locale, except that the C and POSIX locales (which ICU orders by code point, upper
// case first) fall back to the root ordering.
icu::Locale collationLocale() {
    icu::Locale locale = icu::Locale::getDefault();
    std::string_view variant = locale.getVariant();
    if (variant == "POSIX" || std::strcmp(locale.getLanguage(), "c") == 0 ||
        std::strcmp(locale.getLanguage(), "") == 0)
        return icu::Locale::getRoot();
    return locale;
}

std::unique_ptr<icu::Collator> makeCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(collationLocale(), status));
    // A failed creation is retried with the root ordering. The status is reset first because ICU
    // calls do nothing when it already holds an error.
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: accents count, letter case does not.
    collator->setStrength(icu::Collator::SECONDARY);
    status = U_ZERO_ERROR;
    // Digit runs compare by value, so "item 2" comes before "item 10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

icu::Collator& collator() {
    // The default locale is read when a thread first gets here; a later change does not reach that
    // thread's collator.
    thread_local std::unique_ptr<icu::Collator> instance = makeCollator();
    return *instance;
}

} // namespace

Ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    auto result =
        collator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a < b ? Ordering::ascending : a == b ? Ordering::same : Ordering::descending;
    return result == UCOL_LESS    ? Ordering::ascending
           : result == UCOL_EQUAL ? Ordering::same
                                  : Ordering::descending;
}

std::string localizedStandardSortKey(std::string_view text) {
    auto value = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string key(64, '\0');
    auto& instance = collator();
    for (;;) {
        // ICU returns the length needed, final zero included, even when the buffer is too small. A
        // key needing 100 bytes misses the first 64, the buffer grows to 100, and the second round
        // fills it and drops the zero, leaving 99.
        int32_t length = instance.getSortKey(value, reinterpret_cast<uint8_t*>(key.data()),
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
