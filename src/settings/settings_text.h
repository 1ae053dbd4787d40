#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace settings {

// A text of the settings views. A localizable text is looked up in the string tables with its
// English text as the key; a plain one is shown as written. A key may hold "%lld", which the
// argument replaces after the lookup.
struct SettingsText {
    std::string text;
    bool localizable = true;
    std::optional<std::int64_t> argument;

    static SettingsText localized(std::string text,
                                  std::optional<std::int64_t> argument = std::nullopt) {
        return {std::move(text), true, argument};
    }
    static SettingsText plain(std::string text) { return {std::move(text), false, std::nullopt}; }

    // The text as the English table shows it: the argument in place of "%lld".
    std::string english() const;

    friend bool operator==(const SettingsText&, const SettingsText&) = default;
};

// The argument put in place of the first "%lld" of the text.
std::string formatInteger(const std::string& format, std::int64_t value);

} // namespace settings
