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

// Two entries that run one program: the application and its settings dialog, whose ID sorts
// first. A hidden helper runs the same program too.
const std::vector<DesktopEntry> editorEntries = {
    {"org.xfce.mousepad-settings.desktop", "Text Editor Settings", "/s.desktop", std::nullopt,
     "/usr/bin/mousepad", false, true},
    {"mousepad-helper.desktop", "Mousepad Helper", "/h.desktop", std::nullopt, "/usr/bin/mousepad",
     false, false},
    {"org.xfce.mousepad.desktop", "Mousepad", "/m.desktop", std::nullopt, "/usr/bin/mousepad"},
    {"org.xfce.mousepad-tools.desktop", "Mousepad Tools", "/t.desktop", "Mousepad",
     "/usr/bin/mousepad", true, true},
};

TEST(DesktopEntryMatching, TheApplicationIdThenTheShownEntryThatIsNoSettingsDialog) {
    struct Case {
        std::vector<WindowClass> windows;
        std::optional<std::string> executable;
        std::string id;
    };
    for (auto& c : std::vector<Case>{
             // The ID that the client names wins over every other test.
             {{{"mousepad", "Mousepad", "org.xfce.mousepad"}},
              "/usr/bin/mousepad",
              "org.xfce.mousepad.desktop"},
             {{{"mousepad", "Mousepad", "org.xfce.mousepad-settings"}},
              "/usr/bin/mousepad",
              "org.xfce.mousepad-settings.desktop"},
             // An ID that names no entry goes on to the other tests.
             {{{"x", "y", "org.example.Gone"}}, "/usr/bin/mousepad", "org.xfce.mousepad.desktop"},
             // Only a settings dialog has the startup class: it is the only match.
             {{{"mousepad", "Mousepad"}}, std::nullopt, "org.xfce.mousepad-tools.desktop"},
             // By the program alone, the application's own entry wins.
             {{{"x", "y"}}, "/usr/bin/mousepad", "org.xfce.mousepad.desktop"},
             {{}, "/usr/bin/mousepad", "org.xfce.mousepad.desktop"},
         }) {
        auto* entry = matchDesktopEntry(editorEntries, c.windows, c.executable);
        EXPECT_EQ(entry ? entry->id : "none", c.id)
            << (c.windows.empty() ? "" : c.windows[0].applicationId.value_or(""));
    }
    // The program's file name is an entry's ID.
    const std::vector<DesktopEntry> named = {
        {"tool-settings.desktop", "Tool Settings", "/ts.desktop", std::nullopt, "/opt/t/tool", true,
         true},
        {"tool.desktop", "Tool", "/t.desktop", std::nullopt, "/usr/bin/tool-launcher"},
    };
    std::vector<WindowClass> unnamed{{"main", "Main"}};
    auto* entry = matchDesktopEntry(named, unnamed, std::string("/opt/t/tool"));
    EXPECT_EQ(entry ? entry->id : "none", "tool.desktop");
    // With only settings dialogs and hidden entries, the first in list order wins.
    std::vector<DesktopEntry> minor(editorEntries.begin(), editorEntries.begin() + 2);
    entry = matchDesktopEntry(minor, {}, std::string("/usr/bin/mousepad"));
    EXPECT_EQ(entry ? entry->id : "none", "org.xfce.mousepad-settings.desktop");
}

TEST(DesktopEntryMatching, RecordedApplicationsByIdThenProgram) {
    auto match = [](std::string_view name, std::optional<std::string> program) {
        auto* entry = matchRecordedApplication(entries, name, program);
        return entry ? entry->id : "none";
    };
    EXPECT_EQ(match("org.gnome.TextEditor", std::nullopt), "org.gnome.TextEditor.desktop");
    EXPECT_EQ(match("Firefox", "/usr/lib/firefox-esr/firefox-esr"), "firefox-esr.desktop");
    EXPECT_EQ(match("vlc", "/usr/bin/xterm"), "vlc.desktop");
    EXPECT_EQ(match("", std::nullopt), "none");
    EXPECT_EQ(match("Unknown", "/usr/bin/unknown"), "none");

    auto editor = [](std::string_view name, std::optional<std::string> program) {
        auto* entry = matchRecordedApplication(editorEntries, name, program);
        return entry ? entry->id : "none";
    };
    // A record of the program itself names the application, not its settings dialog.
    EXPECT_EQ(editor("Mousepad", "/usr/bin/mousepad"), "org.xfce.mousepad.desktop");
    EXPECT_EQ(editor("org.xfce.mousepad-settings", "/usr/bin/mousepad"),
              "org.xfce.mousepad-settings.desktop");
}

} // namespace
