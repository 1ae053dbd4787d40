#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// An application as the desktop describes it: an XDG desktop entry.
struct DesktopEntry {
    // The desktop-file ID, such as "org.gnome.TextEditor.desktop".
    std::string id;
    // The entry's name in the user's language.
    std::string name;
    // The entry's file.
    std::string file;
    std::optional<std::string> startupWMClass;
    // The program that the entry runs, with links resolved when it is installed; else its first
    // word as written.
    std::optional<std::string> executable;
    // Whether the desktop lists the entry in its menus (no NoDisplay, shown in this desktop).
    bool shown = true;
    // Whether it is a settings dialog (its categories hold "Settings") rather than the
    // application itself.
    bool isSettings = false;

    // The ID without ".desktop".
    std::string identifier() const;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// The entries of every XDG "applications" folder: the user's own first, then the system's; the
// first folder holding an ID wins, so a user's copy overrides a system entry. Deleted entries
// (Hidden) mask later copies and are not listed.
class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;
    // Walks the folders again at every call, so entries installed meanwhile are found.
    virtual std::vector<DesktopEntry> entries() = 0;
    // The name that file managers show a desktop-entry file by, wherever it lies: its Name in the
    // user's language; none for a file that is no desktop entry or has no name. Any thread.
    virtual std::optional<std::string> shownName(const std::string& path) = 0;
};

DesktopEntries& desktopEntries();

// The shown name of a file whose name ends in ".desktop", in any case (a link to one included);
// none for any other file, without asking the desktop.
std::optional<std::string> desktopEntryShownName(const std::string& path);

// What a window tells about its application: the two parts of WM_CLASS, and the desktop-file
// ID (without ".desktop") that the client names as its own, if any.
struct WindowClass {
    std::string instance;
    std::string className;
    std::optional<std::string> applicationId;
};

// The one rule that matches a window's application to its entry, as desktops do: the entry of
// a window's application ID; else an entry whose StartupWMClass is the class or the instance of
// one of the windows; else one whose ID (without ".desktop", letter case aside) is the class,
// the instance or the program's file name; else one that runs the process's executable. Within
// each test the first entry in list order that is shown and no settings dialog wins, else the
// first in list order.
const DesktopEntry* matchDesktopEntry(const std::vector<DesktopEntry>& entries,
                                      std::span<const WindowClass> windows,
                                      const std::optional<std::string>& executable);

// The entry of a recently-used list's application record: the entry whose ID (without
// ".desktop") is the recorded name, else one that runs the recorded program, preferring as
// matchDesktopEntry does. The index answers many records after one pass over the entries.
class RecordedApplicationIndex {
public:
    explicit RecordedApplicationIndex(const std::vector<DesktopEntry>& entries);
    const DesktopEntry* byName(std::string_view name) const;
    const DesktopEntry* byProgram(const std::optional<std::string>& program) const;

private:
    // Looked up by views, so that a recorded name needs no copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Table = std::unordered_map<std::string, const DesktopEntry*, TextHash, std::equal_to<>>;
    Table identifiers_;
    Table executables_;
};
const DesktopEntry* matchRecordedApplication(const std::vector<DesktopEntry>& entries,
                                             std::string_view name,
                                             const std::optional<std::string>& program);

} // namespace platform
