#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/menu.h"
#include "shell/app_delegate.h"

namespace model {
class MenuStore;
}

namespace app {

// The program as an application: its delegate, which owns everything that lives for the run,
// and its commands, the main menu. There is no main window; the one settings window is the
// Settings scene, made at its first Settings command. Main thread.
class PomodeckRevelaApp {
public:
    // Shows the one settings window over the store, making it on first use, and brings it
    // forward.
    using SettingsScene = std::function<void(model::MenuStore& store)>;

    static constexpr std::string_view aboutAction = "showAboutBox:";
    static constexpr std::string_view settingsAction = "showSettingsWindow:";
    static constexpr std::string_view quitAction = "terminate:";
    static constexpr std::string_view bugReportAction = "openBugTracker:";

    // Makes the delegate, which loads the store.
    explicit PomodeckRevelaApp(SettingsScene settingsScene);
    ~PomodeckRevelaApp();
    PomodeckRevelaApp(const PomodeckRevelaApp&) = delete;
    PomodeckRevelaApp& operator=(const PomodeckRevelaApp&) = delete;

    const std::shared_ptr<shell::AppDelegate> delegate;

    // The main menu: "Pomodeck Revela" with About, Settings… (Super+,) and Quit (Super+Q), then Help with
    // Report a Bug. Its rows send their actions to the program's commands.
    std::shared_ptr<platform::Menu> body() const;
    // Hands the delegate and the main menu to the application and finishes launching; the
    // caller then runs the main queue.
    void launch();

private:
    class Commands;
    // Declared after the delegate, so they go first: the settings window they made shows the
    // delegate's store.
    std::shared_ptr<Commands> commands_;
};

} // namespace app
