#include "platform/desktop/desktop_entries.h"

#include <algorithm>

#include "platform/system.h"

namespace platform {

namespace {

constexpr std::string_view desktopSuffix = ".desktop";

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool hasClass(const WindowClass& window, std::string_view name) {
    return !name.empty() && (window.className == name || window.instance == name);
}

} // namespace

std::string DesktopEntry::identifier() const {
    std::string_view text = id;
    if (text.ends_with(desktopSuffix))
        text.remove_suffix(desktopSuffix.size());
    return std::string(text);
}

DesktopEntries& desktopEntries() {
    return facility<DesktopEntries>();
}

const DesktopEntry* matchDesktopEntry(const std::vector<DesktopEntry>& entries,
                                      std::span<const WindowClass> windows,
                                      const std::optional<std::string>& executable) {
    for (auto& window : windows)
        for (auto& entry : entries)
            if (entry.startupWMClass && hasClass(window, *entry.startupWMClass))
                return &entry;
    for (auto& window : windows)
        for (auto& entry : entries) {
            auto identifier = entry.identifier();
            if (identifier.empty())
                continue;
            if (equalIgnoringAsciiCase(identifier, window.className) ||
                equalIgnoringAsciiCase(identifier, window.instance))
                return &entry;
        }
    if (executable && !executable->empty())
        for (auto& entry : entries)
            if (entry.executable == executable)
                return &entry;
    return nullptr;
}

const DesktopEntry* matchRecordedApplication(const std::vector<DesktopEntry>& entries,
                                             std::string_view name,
                                             const std::optional<std::string>& program) {
    if (!name.empty())
        for (auto& entry : entries)
            if (entry.identifier() == name)
                return &entry;
    if (program && !program->empty())
        for (auto& entry : entries)
            if (entry.executable == program)
                return &entry;
    return nullptr;
}

} // namespace platform
