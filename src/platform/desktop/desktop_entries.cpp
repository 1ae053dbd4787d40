#include "platform/desktop/desktop_entries.h"

#include <algorithm>

#include "platform/system.h"

namespace platform {

namespace {

constexpr std::string_view desktopSuffix = ".desktop";

// Only A to Z are folded, whatever the locale: "Firefox" equals "firefox", while bytes outside
// ASCII must be identical.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Without the empty test, a blank StartupWMClass would match a window that reports a blank class
// or instance.
bool hasClass(const WindowClass& window, std::string_view name) {
    return !name.empty() && (window.className == name || window.instance == name);
}

// What a user starts the application by: listed in the menus, and not one of its settings.
bool isMainEntry(const DesktopEntry& entry) {
    return entry.shown && !entry.isSettings;
}

// The first main entry that passes the test, else the first that passes it.
template <class Test>
const DesktopEntry* preferred(const std::vector<DesktopEntry>& entries, Test test) {
    const DesktopEntry* first = nullptr;
    for (auto& entry : entries) {
        if (!test(entry))
            continue;
        if (isMainEntry(entry))
            return &entry;
        if (!first)
            first = &entry;
    }
    return first;
}

std::string_view fileName(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string DesktopEntry::identifier() const {
    std::string_view text = id;
    // An ID without the suffix is returned whole, and the bare ID ".desktop" becomes empty, which
    // the matching code skips.
    if (text.ends_with(desktopSuffix))
        text.remove_suffix(desktopSuffix.size());
    return std::string(text);
}

DesktopEntries& desktopEntries() {
    return facility<DesktopEntries>();
}

std::optional<std::string> desktopEntryShownName(const std::string& path) {
    auto name = fileName(path);
    if (name.size() <= desktopSuffix.size() ||
        !equalIgnoringAsciiCase(name.substr(name.size() - desktopSuffix.size()), desktopSuffix))
        return std::nullopt;
    return desktopEntries().shownName(path);
}

const DesktopEntry* matchDesktopEntry(const std::vector<DesktopEntry>& entries,
                                      std::span<const WindowClass> windows,
                                      const std::optional<std::string>& executable) {
    auto anyWindow = [&](auto test) { return std::any_of(windows.begin(), windows.end(), test); };
    if (auto* entry = preferred(entries, [&](const DesktopEntry& entry) {
            auto identifier = entry.identifier();
            return anyWindow([&](const WindowClass& window) {
                return window.applicationId && !identifier.empty() &&
                       *window.applicationId == identifier;
            });
        }))
        return entry;
    if (auto* entry = preferred(entries, [&](const DesktopEntry& entry) {
            return entry.startupWMClass && anyWindow([&](const WindowClass& window) {
                       return hasClass(window, *entry.startupWMClass);
                   });
        }))
        return entry;
    auto program = executable ? fileName(*executable) : std::string_view();
    if (auto* entry = preferred(entries, [&](const DesktopEntry& entry) {
            auto identifier = entry.identifier();
            if (identifier.empty())
                return false;
            return (!program.empty() && equalIgnoringAsciiCase(identifier, program)) ||
                   anyWindow([&](const WindowClass& window) {
                       return equalIgnoringAsciiCase(identifier, window.className) ||
                              equalIgnoringAsciiCase(identifier, window.instance);
                   });
        }))
        return entry;
    if (!executable || executable->empty())
        return nullptr;
    return preferred(entries,
                     [&](const DesktopEntry& entry) { return entry.executable == executable; });
}

RecordedApplicationIndex::RecordedApplicationIndex(const std::vector<DesktopEntry>& entries) {
    for (auto& entry : entries) {
        if (auto identifier = entry.identifier(); !identifier.empty())
            identifiers_.emplace(std::move(identifier), &entry);
        if (entry.executable && !entry.executable->empty()) {
            // A program's own entry wins over its settings dialogs and hidden helpers.
            auto [it, added] = executables_.emplace(*entry.executable, &entry);
            if (!added && !isMainEntry(*it->second) && isMainEntry(entry))
                it->second = &entry;
        }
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
    // The index is built anew at each call; with many records, keep one RecordedApplicationIndex
    // instead.
    RecordedApplicationIndex index(entries);
    if (auto* entry = index.byName(name))
        return entry;
    return index.byProgram(program);
}

} // namespace platform
