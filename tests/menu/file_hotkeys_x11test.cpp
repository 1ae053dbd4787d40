#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "model/file_hotkeys.h"
#include "platform/files/file_system_path.h"
#include "support/temp_dir.h"
#include "support/x11_test.h"

using namespace std::chrono_literals;

namespace {

// HOME names a folder of the test's own while it lives.
class TemporaryHome {
public:
    explicit TemporaryHome(const std::filesystem::path& home) {
        if (const char* previous = std::getenv("HOME"))
            previous_ = previous;
        setenv("HOME", home.c_str(), 1);
    }
    ~TemporaryHome() {
        if (previous_)
            setenv("HOME", previous_->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> previous_;
};

} // namespace

// The prescan's result comes back through the main queue of the system that started it; when
// the program quits during the scan, the result is dropped instead of posted to a freed queue.
TEST(FileHotkeyPrescanAtQuit, AScanInFlightWhenTheProgramQuitsIsDropped) {
    TempDir home;
    home.mkdir("Library/Pomodeck Revela Items");
    home.write("Library/Pomodeck Revela Items/Notes-*[cmd+opt+N]*.txt", "");
    for (int i = 0; i < 500; ++i)
        home.mkdir("Library/Pomodeck Revela Items/folder " + std::to_string(i) + "/inner");
    TemporaryHome temporary(home.path());
    {
        OwnLinuxSystem own;
        model::startFileHotkeyPrescan({}, {.hotkeyPrescanDepth = 3, .showHiddenFiles = false});
        own.quit();
        // Long enough for the scan to end; it runs a few tenths of a second.
        std::this_thread::sleep_for(1500ms);
    }
    pumpEventsFor(100ms);
    for (auto& [folder, shortcuts] : model::FileHotkeys::shared().byFolder())
        EXPECT_FALSE(platform::fileSystemPath(folder).starts_with(home.path().string()));
}
