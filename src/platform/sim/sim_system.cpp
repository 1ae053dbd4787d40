/*
 * Builds a complete platform in memory and lets a test drive its time and work by hand. The
 * constructor registers one facility after another, and later ones hold on to earlier ones, so the
 * order of registration matters. The accessors then fetch the clock, the two queues and the log by
 * their simulated types. runUntilIdle drains both queues together, and advance moves the virtual
 * time between two such drains.
 */
#include "platform/sim/sim_system.h"

#include <cstdlib>

#include "platform/defaults/application_domains.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/memory_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_application_launcher.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_desktop_entries.h"
#include "platform/sim/sim_file_resources.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_image_files.h"
#include "platform/sim/sim_keyboard_input.h"
#include "platform/sim/sim_locale_settings.h"
#include "platform/sim/sim_log.h"
#include "platform/sim/sim_login_window.h"
#include "platform/sim/sim_main_queue.h"
#include "platform/sim/sim_menus.h"
#include "platform/sim/sim_metadata_index.h"
#include "platform/sim/sim_network_interfaces.h"
#include "platform/sim/sim_open_panels.h"
#include "platform/sim/sim_pane_lookup.h"
#include "platform/sim/sim_rich_text.h"
#include "platform/sim/sim_running_applications.h"
#include "platform/sim/sim_script_runner.h"
#include "platform/sim/sim_settings_panes.h"
#include "platform/sim/sim_single_instance.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_system_paths.h"
#include "platform/sim/sim_system_places.h"
#include "platform/sim/sim_user_account.h"
#include "platform/sim/sim_user_notifications.h"
#include "platform/sim/sim_window_system.h"
#include "platform/sim/sim_windows.h"
#include "platform/sim/sim_workspace.h"
#include "platform/ui/image.h"

namespace platform::sim {

// Facilities that others need come first: the clock before the main queue, the main queue before
// the keyboard input, metadata index, workspace and open panels, and the application before the
// notification centre. Moving a dependent facility above its source would make it ask for
// something not yet registered. Each one is registered under its interface, yet get also finds it
// by its simulated type.
SimSystem::SimSystem() {
    // The main queue and the metadata index both receive this one clock, so they agree on the
    // time.
    auto& clock = provide<Clock>(std::make_unique<SimClock>());
    provide<MainQueue>(std::make_unique<SimMainQueue>(clock));
    provide<BackgroundQueue>(std::make_unique<SimBackgroundQueue>());
    provide<DetachedThreads>(std::make_unique<SimDetachedThreads>());
    provide<Log>(std::make_unique<SimLog>());
    provide<SystemPaths>(std::make_unique<SimSystemPaths>());
    provide<UserAccount>(std::make_unique<SimUserAccount>());
    provide<FileResources>(std::make_unique<SimFileResources>());
    provide<HotKeys>(std::make_unique<SimHotKeys>());
    provide<KeyboardInput>(std::make_unique<SimKeyboardInput>(get<SimMainQueue>()));
    provide<Screens>(std::make_unique<SimScreens>(get<NotificationCenter>()));
    provide<WindowServer>(std::make_unique<SimWindowServer>());
    provide<WindowSystem>(std::make_unique<SimWindowSystem>());
    provide<Pointer>(std::make_unique<SimPointer>());
    provide<LoginItems>(std::make_unique<SimLoginItems>());
    provide<Volumes>(std::make_unique<SimVolumes>());
    provide<DesktopEntries>(std::make_unique<SimDesktopEntries>());
    provide<RunningApplications>(std::make_unique<SimRunningApplications>());
    provide<Accessibility>(std::make_unique<SimAccessibility>());
    provide<MetadataIndex>(std::make_unique<SimMetadataIndex>(get<SimMainQueue>(), clock));
    provide<NetworkInterfaces>(std::make_unique<SimNetworkInterfaces>());
    // SymbolImages is the ordinary class, not a simulated one, and reads from a resource folder
    // whose path is fixed at build time. Bundle, UserDefaults and ApplicationDomains below are
    // ordinary classes as well.
    provide<SymbolImages>(
        std::make_unique<SymbolImages>(std::filesystem::path(REVELA_SIM_RESOURCES) / "symbols"));
    provide<AlertPresenter>(std::make_unique<SimAlertPresenter>());
    provide<LoginWindow>(std::make_unique<SimLoginWindow>());
    provide<ScriptRunner>(std::make_unique<SimScriptRunner>());
    // getenv returns null when the variable is unset, hence the fallback: a string must not be
    // built from a null pointer. The variable is read once per system, so it has to be set before
    // the SimSystem is constructed.
    const char* resources = std::getenv("REVELA_RESOURCES");
    provide<Bundle>(std::make_unique<Bundle>(resources ? resources : ""));
    // The ordinary defaults logic runs over a memory domain of its own, so each SimSystem starts
    // with a fresh one and shares no settings with another.
    provide<UserDefaults>(std::make_unique<UserDefaults>(std::make_unique<MemoryDefaultsDomain>()));
    provide<ApplicationDomains>(std::make_unique<ApplicationDomains>(""));
    provide<HomeDirectory>(std::make_unique<SimHomeDirectory>());
    provide<LocaleSettings>(std::make_unique<SimLocaleSettings>());
    // The reference is kept because the notification centre below needs this same application: it
    // looks at whether the application is active when it decides how to present.
    auto& application = provide<Application>(std::make_unique<SimApplication>());
    provide<Fonts>(std::make_unique<SimFonts>());
    provide<Workspace>(std::make_unique<SimWorkspace>(get<SimMainQueue>()));
    provide<MenuSystem>(std::make_unique<SimMenuSystem>());
    provide<UserNotificationCenter>(std::make_unique<SimUserNotificationCenter>(application));
    provide<SoftwareUpdate>(std::make_unique<SimSoftwareUpdate>());
    provide<ApplicationLauncher>(std::make_unique<SimApplicationLauncher>());
    provide<TitledWindowSystem>(std::make_unique<SimTitledWindows>());
    provide<RichTextSystem>(std::make_unique<SimRichTextSystem>());
    provide<ImageFiles>(std::make_unique<SimImageFiles>());
    provide<StatusBar>(std::make_unique<SimStatusBar>());
    provide<SingleInstance>(std::make_unique<SimSingleInstance>());
    provide<OpenPanels>(std::make_unique<SimOpenPanels>(get<SimMainQueue>()));
    provide<PaneLookup>(std::make_unique<SimPaneLookup>());
    provide<SettingsPanes>(std::make_unique<SimSettingsPanes>());
    provide<SystemPlaces>(std::make_unique<SimSystemPlaces>());
}

// The facilities go while this object is still a SimSystem. Left to the base destructor, they
// would be torn down after the derived part had ended.
SimSystem::~SimSystem() {
    destroyFacilities();
}

SimClock& SimSystem::clock() {
    return get<SimClock>();
}
SimMainQueue& SimSystem::queue() {
    return get<SimMainQueue>();
}
SimBackgroundQueue& SimSystem::backgroundQueue() {
    return get<SimBackgroundQueue>();
}
SimLog& SimSystem::logSink() {
    return get<SimLog>();
}

void SimSystem::runUntilIdle() {
    // The + evaluates both operands, so every pass runs both queues, in an order the language
    // leaves open. Using || instead could skip one of them. If a background job posts a main-queue
    // task after the main queue had its turn, the pass yields 1 + 0, and the next pass picks the
    // task up. Only a pass in which neither queue ran anything ends the loop, so work that keeps
    // reposting itself as due would never let it return.
    while (backgroundQueue().runPending() + queue().runPending() > 0) {
    }
}

void SimSystem::advance(Duration by) {
    // Work already pending runs at the old time, so a timer it starts is measured from before the
    // move and can still fall due within it.
    runUntilIdle();
    queue().advance(by);
    // Timers fired by the move may have queued background work or further tasks; this settles them
    // before the test looks at the result.
    runUntilIdle();
}

} // namespace platform::sim
