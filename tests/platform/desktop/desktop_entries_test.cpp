/*
 * Checks how running windows and recorded applications are traced to an installed desktop entry.
 * Both lookups search the same small list and give a pointer to an entry, or null if nothing fits.
 * For windows the order is startup class, then ID, then executable; for recorded applications it
 * is ID, then program.
 */
#include <gtest/gtest.h>

#include "platform/desktop/desktop_entries.h"

using platform::DesktopEntry;
using platform::matchDesktopEntry;
using platform::matchRecordedApplication;
using platform::WindowClass;

namespace {

// The entries are chosen so that the rules can disagree. The terminal entry has no startup class
// and its ID is unlike its program, so a window of xterm can find it by executable alone.
const std::vector<DesktopEntry> entries = {
    {"firefox-esr.desktop", "Firefox ESR", "/usr/share/applications/firefox-esr.desktop",
     std::nullopt, "/usr/lib/firefox-esr/firefox-esr"},
    {"org.gnome.TextEditor.desktop", "Text Editor", "/e.desktop", std::nullopt,
     "/usr/bin/gnome-text-editor"},
    {"code.desktop", "Code", "/c.desktop", "Code", "/usr/share/code/code"},
    {"vlc.desktop", "VLC", "/v.desktop", "vlc", "/usr/bin/vlc"},
    {"terminal.desktop", "Terminal", "/t.desktop", std::nullopt, "/usr/bin/xterm"},
};

// Turns a null result into "none", which is the ID of no entry above.
std::string matched(std::vector<WindowClass> windows, std::optional<std::string> executable) {
    auto* entry = matchDesktopEntry(entries, windows, executable);
    return entry ? entry->id : "none";
}

TEST(DesktopEntryMatching, StartupClassThenIdThenExecutable) {
    struct Case {
        std::vector<WindowClass> windows;
        std::optional<std::string> executable;
        std::string id;
    };
    // IDs are compared without their ".desktop" ending. In the row with "terminal" and "Code", the
    // first names one entry's ID and the second another's startup class, and the class wins. Each
    // window is tried before the executable, so the second window "vlc" beats /usr/bin/xterm.
    // Empty class names match nothing, even though some entries have no startup class.
    for (auto& c : std::vector<Case>{
             {{{"code", "Code"}}, std::nullopt, "code.desktop"},
             {{{"vlc", "VLC media player"}}, std::nullopt, "vlc.desktop"},
             // The class, letter case aside, is the ID.
             {{{"Navigator", "Firefox-esr"}}, std::nullopt, "firefox-esr.desktop"},
             {{{"org.gnome.TextEditor", "Org.gnome.TextEditor"}},
              std::nullopt,
              "org.gnome.TextEditor.desktop"},
             // A startup class wins over an ID of another entry.
             {{{"terminal", "Code"}}, std::nullopt, "code.desktop"},
             // A later window's class still matches before the executable.
             {{{"x", "y"}, {"vlc", "vlc"}}, "/usr/bin/xterm", "vlc.desktop"},
             {{{"xterm", "XTerm"}}, "/usr/bin/xterm", "terminal.desktop"},
             {{{"", ""}}, "/usr/bin/unknown", "none"},
             {{}, std::nullopt, "none"},
         })
        EXPECT_EQ(matched(c.windows, c.executable), c.id)
            << (c.windows.empty() ? "" : c.windows[0].className);
}

TEST(DesktopEntryMatching, RecordedApplicationsByIdThenProgram) {
    auto match = [](std::string_view name, std::optional<std::string> program) {
        auto* entry = matchRecordedApplication(entries, name, program);
        return entry ? entry->id : "none";
    };
    EXPECT_EQ(match("org.gnome.TextEditor", std::nullopt), "org.gnome.TextEditor.desktop");
    // "Firefox" is not the ID "firefox-esr", so the program path decides.
    EXPECT_EQ(match("Firefox", "/usr/lib/firefox-esr/firefox-esr"), "firefox-esr.desktop");
    // Name and program point at different entries here, and the name wins.
    EXPECT_EQ(match("vlc", "/usr/bin/xterm"), "vlc.desktop");
    EXPECT_EQ(match("", std::nullopt), "none");
    EXPECT_EQ(match("Unknown", "/usr/bin/unknown"), "none");
}

} // namespace
