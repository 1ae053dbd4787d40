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

RecordedApplicationIndex::RecordedApplicationIndex(const std::vector<DesktopEntry>& entries) {
    for (auto& entry : entries) {
        if (auto identifier = entry.identifier(); !identifier.empty())
            identifiers_.emplace(std::move(identifier), &entry);
        if (entry.executable && !entry.executable->empty())
            executables_.emplace(*entry.executable, &entry);
    }
}

const DesktopEntry* RecordedApplicationIndex::byName(std::string_view name) const {
    auto it = identifiers_.find(name);
    return it == identifiers_.end() ? nullptr : it->second;
}

const DesktopEntry*
RecordedApplicationIndex::byProgram(const std::optional<std::string>& program) const {
    if (!program)
        return nullptr;
    auto it = executables_.find(*program);
    return it == executables_.end() ? nullptr : it->second;
}

const DesktopEntry* matchRecordedApplication(const std::vector<DesktopEntry>& entries,
                                             std::string_view name,
                                             const std::optional<std::string>& program) {
    RecordedApplicationIndex index(entries);
    if (auto* entry = index.byName(name))
        return entry;
    return index.byProgram(program);
}

} // namespace platform
