#include <string>
#include <thread>

#include "menu/file_hotkeys.h"
#include "platform/files/file_system_path.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/x11_test.h"

using namespace std::chrono_literals;

// The prescan's result comes back through the main queue of the system that started it; when
// the program quits during the scan, the result is dropped instead of posted to a freed queue.
TEST(FileHotkeyPrescanAtQuit, AScanInFlightWhenTheProgramQuitsIsDropped) {
    TempDir home;
    home.mkdir("Library/Pomodeck Revela Items");
    home.write("Library/Pomodeck Revela Items/Notes-*[cmd+opt+N]*.txt", "");
    for (int i = 0; i < 500; ++i)
        home.mkdir("Library/Pomodeck Revela Items/folder " + std::to_string(i) + "/inner");
    ScopedEnv temporaryHome("HOME", home.path().string());
    {
        OwnLinuxSystem own;
        menu::startFileHotkeyPrescan({}, {.hotkeyPrescanDepth = 3, .showHiddenFiles = false});
        own.quit();
        // Long enough for the scan to end; it runs a few tenths of a second.
        std::this_thread::sleep_for(1500ms);
    }
    pumpEventsFor(100ms);
    for (auto& [folder, shortcuts] : menu::FileHotkeys::shared().byFolder())
        EXPECT_FALSE(platform::fileSystemPath(folder).starts_with(home.path().string()));
}
