/*
 * Builds the main menu and starts the application with it. Each command row carries an action
 * string and sends it to one shared target, which compares the string and then shows the about
 * box, runs the settings callback over the delegate's store, quits or opens the bug tracker. The
 * target keeps a reference to that store, so the delegate has to outlive it.
 */
#include "app/pomodeck_revela_app.h"

#include "platform/defaults/bundle.h"
#include "platform/input/event_modifiers.h"
#include "platform/ui/application.h"
#include "settings/bug_report_button.h"
#include "shell/about_box.h"

namespace app {

namespace modifier = platform::event_modifier;
using platform::Menu;
using platform::MenuRow;

// What the main menu's rows do.
class PomodeckRevelaApp::Commands : public platform::ActionTarget {
public:
    Commands(SettingsScene scene, model::MenuStore& store)
        : scene_(std::move(scene)), store_(store) {}

    bool performAction(std::string_view action, MenuRow*) override {
        if (action == aboutAction) {
            shell::showAboutBox();
        } else if (action == settingsAction) {
            // Activation comes first, so the program is asked to the front before the window
            // shows. With an empty callback the command does nothing more than this.
            platform::application().activate();
            if (scene_)
                scene_(store_);
        } else if (action == quitAction) {
            platform::application().terminate();
        } else if (action == bugReportAction) {
            settings::openBugTracker();
        } else {
            // An unknown action is reported as not handled, and nothing has been done for it.
            return false;
        }
        return true;
    }

private:
    SettingsScene scene_;
    model::MenuStore& store_;
};

// The delegate is declared first in the class and so is built first, which makes its store valid
// when the commands bind to it.
PomodeckRevelaApp::PomodeckRevelaApp(SettingsScene settingsScene)
    : delegate(std::make_shared<shell::AppDelegate>()),
      commands_(std::make_shared<Commands>(std::move(settingsScene), delegate->store)) {}

PomodeckRevelaApp::~PomodeckRevelaApp() = default;

namespace {

// The command titles are localizable, with the English title as the key.
std::string localized(std::string_view english) {
    return platform::mainBundle().localizedStringForKey(english, std::nullopt, std::nullopt);
}

std::shared_ptr<MenuRow> command(const std::string& title, std::string_view action, std::string key,
                                 const std::shared_ptr<platform::ActionTarget>& to) {
    auto row = MenuRow::make(title, std::string(action), std::move(key));
    // The key is read back from the row because the parameter was moved into it. Settings has ","
    // and gets the Command mask; About has an empty key and gets 0.
    row->setKeyEquivalentModifierMask(row->keyEquivalent().empty() ? 0 : modifier::command);
    row->setTarget(to);
    return row;
}

std::shared_ptr<MenuRow> submenuRow(const std::string& title,
                                    const std::vector<std::shared_ptr<MenuRow>>& rows) {
    auto submenu = Menu::make(title);
    // With automatic enabling off, the state that body sets by hand on the bug report row is the
    // one that counts.
    submenu->setAutoenablesItems(false);
    for (auto& row : rows)
        submenu->addItem(row);
    auto row = MenuRow::make(title);
    row->setSubmenu(submenu);
    return row;
}

} // namespace

std::shared_ptr<Menu> PomodeckRevelaApp::body() const {
    auto main = Menu::make("Main Menu");
    main->setAutoenablesItems(false);
    main->addItem(submenuRow(
        "Pomodeck Revela",
        {command(localized("About Pomodeck Revela"), aboutAction, "", commands_),
         MenuRow::separator(), command(localized("Settings…"), settingsAction, ",", commands_),
         MenuRow::separator(),
         command(localized("Quit Pomodeck Revela"), quitAction, "q", commands_)}));
    auto bugReport = command(localized("Report a Bug"), bugReportAction, "", commands_);
    // A build without the tracker's address has nowhere to send a report.
    bugReport->setEnabled(settings::bugTrackerURL(settings::bugTrackerAddress()).has_value());
    main->addItem(submenuRow(localized("Help"), {bugReport}));
    return main;
}

void PomodeckRevelaApp::launch() {
    auto& application = platform::application();
    // The delegate and the menu are in place before launching finishes, so whatever that step
    // calls finds both.
    application.setDelegate(delegate);
    application.setMainMenu(body());
    application.finishLaunching();
}

} // namespace app
