/*
 * Assembles the program's facilities for a Linux X11 desktop. The constructor registers one
 * implementation after another under its interface, and provide hands back a reference that later
 * facilities are built with. The order of the calls therefore follows the dependencies: the queue,
 * the log and the display come early, the workspace last. Callbacks that look a facility up by
 * function do so when they run, so they may name one that is registered further down. The
 * destructor takes the facilities down again.
 */
#include "platform/linux/linux_system.h"

#include <QGuiApplication>

#include "platform/defaults/application_domains.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/system_places.h"
#include "platform/desktop/workspace.h"
#include "platform/files/file_resources.h"
#include "platform/files/system_paths.h"
#include "platform/linux/dbus_single_instance.h"
#include "platform/linux/dbus_user_notifications.h"
#include "platform/linux/detached_launcher.h"
#include "platform/linux/feed_updater.h"
#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/gio/desktop_system_paths.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/gio_workspace.h"
#include "platform/linux/ifaddrs_network_interfaces.h"
#include "platform/linux/linux_accessibility.h"
#include "platform/linux/linux_home_directory.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/linux_script_runner.h"
#include "platform/linux/logind_login_window.h"
#include "platform/linux/mount_table_volumes.h"
#include "platform/linux/passwd_user_account.h"
#include "platform/linux/qt_alert_presenter.h"
#include "platform/linux/qt_application.h"
#include "platform/linux/qt_fonts.h"
#include "platform/linux/qt_image_files.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/qt_menu_peer.h"
#include "platform/linux/qt_open_panels.h"
#include "platform/linux/qt_rich_text.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/qt_status_bar.h"
#include "platform/linux/qt_window.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_hot_keys.h"
#include "platform/linux/x11_keyboard_input.h"
#include "platform/linux/x11_pointer.h"
#include "platform/linux/x11_running_applications.h"
#include "platform/linux/x11_window_server.h"
#include "platform/linux/x11_window_system.h"
#include "platform/linux/xbel_metadata_index.h"
#include "platform/linux/xdg_login_items.h"
#include "platform/notification_center.h"
#include "platform/text/date_format.h"
#include "platform/ui/image.h"

namespace platform::linux_desktop {

namespace {
// The application's domain is named for its bundle identifier.
std::string applicationDomainName(const Bundle& bundle) {
    auto identifier = bundle.objectForInfoDictionaryKey("CFBundleIdentifier");
    // The identifier becomes a file name in the config folder and the name for the single
    // instance, so one that is not plain is passed over for the fixed name below. The result
    // cannot be empty or missing.
    if (identifier && identifier->asString() && isPlainBundleIdentifier(*identifier->asString()))
        return *identifier->asString();
    return "com.quellwright.PomodeckRevela";
}
// The name the desktop shows for the program.
std::string applicationName(const Bundle& bundle) {
    // The display name wins over the bundle name, and an empty string counts as missing, so the
    // next key gets its turn.
    for (auto key : {"CFBundleDisplayName", "CFBundleName"}) {
        auto name = bundle.objectForInfoDictionaryKey(key);
        if (name && name->asString() && !name->asString()->empty())
            return *name->asString();
    }
    return "Pomodeck Revela";
}
} // namespace

// Before moving a line, check which references and get calls it uses: each must refer to something
// already provided. The two notification centres are fetched with get but not provided here, so
// they have to exist before this body starts.
LinuxSystem::LinuxSystem() {
    provide<Clock>(std::make_unique<RealClock>());
    // The reference is kept because the detached threads, the window server, the window system,
    // the single instance and the workspace are all built with this one queue.
    auto& queue = provide<MainQueue>(std::make_unique<QtMainQueue>());
    provide<BackgroundQueue>(std::make_unique<ThreadPoolQueue>());
    provide<DetachedThreads>(std::make_unique<ThreadDetachedThreads>(queue));
    auto& log = provide<Log>(std::make_unique<StderrLog>());
    // The system's own applications are found among the desktop entries.
    provide<SystemPaths>(std::make_unique<DesktopSystemPaths>());
    provide<UserAccount>(std::make_unique<PasswdUserAccount>());
    // Uses the same mount table and label folder as the Volumes facility further down; change the
    // paths in both places together.
    provide<FileResources>(
        std::make_unique<MountTableFileResources>("/proc/self/mountinfo", "/dev/disk/by-label"));
    provide<HotKeys>(std::make_unique<X11HotKeys>());
    provide<KeyboardInput>(std::make_unique<X11KeyboardInput>());
    // One display object is shared by the window, pointer, accessibility and application
    // facilities below, so it has to be provided before them.
    auto& x11 = provide<X11Display>(std::make_unique<X11Display>(log));
    provide<Screens>(std::make_unique<QtScreens>(get<NotificationCenter>()));
    auto& windows = provide<WindowServer>(
        std::make_unique<X11WindowServer>(x11, queue, get<WorkspaceNotificationCenter>()));
    provide<WindowSystem>(std::make_unique<X11WindowSystem>(x11, windows, queue));
    provide<Pointer>(std::make_unique<X11Pointer>(x11));
    provide<LoginItems>(std::make_unique<XdgLoginItems>());
    provide<Volumes>(
        std::make_unique<MountTableVolumes>("/proc/self/mountinfo", "/dev/disk/by-label",
                                            [&center = get<WorkspaceNotificationCenter>()] {
                                                // MountTableVolumes drops its cached list before it
                                                // calls this, so an observer that asks for a volume
                                                // while the notification is being posted gets the
                                                // new state. The centre is captured by reference and
                                                // must stay alive as long as the volumes do.
                                                center.post(volumesDidChangeNotification);
                                            }));
    // The metadata index, the running applications and the workspace work from this one set of
    // entries.
    auto& entries = provide<DesktopEntries>(std::make_unique<XdgDesktopEntries>());
    provide<MetadataIndex>(std::make_unique<XbelMetadataIndex>("", entries));
    provide<NetworkInterfaces>(std::make_unique<IfaddrsNetworkInterfaces>());
    auto& running =
        provide<RunningApplications>(std::make_unique<X11RunningApplications>(x11, entries));
    provide<Accessibility>(std::make_unique<LinuxAccessibility>(x11));
    provide<SymbolImages>(std::make_unique<SymbolImages>(resourcesFolder() / "symbols"));
    auto& alerts = provide<AlertPresenter>(std::make_unique<QtAlertPresenter>());
    // The login window and the script runner each get a copy of this function instead of a
    // connection, so constructing them does not touch the system bus.
    auto systemBus = [] { return QDBusConnection::systemBus(); };
    provide<LoginWindow>(std::make_unique<LogindLoginWindow>(systemBus, alerts));
    provide<ScriptRunner>(std::make_unique<LinuxScriptRunner>(systemBus));
    auto& bundle = provide<Bundle>(std::make_unique<Bundle>(resourcesFolder()));
    // The bundle's resources and its folder are different places: with the program at
    // /opt/app/bin/program and REVELA_RESOURCES unset, the resources are in
    // /opt/app/share/pomodeck-revela and the bundle folder is /opt/app.
    bundle.setBundleFolder(installTreeFolder());
    // Needs the bundle first, as its identifier names the file: "org.example.App" gives
    // org.example.App.plist in the config folder.
    provide<UserDefaults>(std::make_unique<UserDefaults>(std::make_unique<FileDefaultsDomain>(
        configFolder() / (applicationDomainName(bundle) + ".plist"))));
    provide<ApplicationDomains>(
        std::make_unique<ApplicationDomains>(configFolder() / "other-domains"));
    provide<HomeDirectory>(std::make_unique<LinuxHomeDirectory>());
    provide<LocaleSettings>(std::make_unique<EnvironmentLocaleSettings>());
    DBusUserNotificationCenter::Options notifications;
    // Asks Qt for the state at each call, since a value taken here would be out of date as soon as
    // the user switched applications.
    notifications.isActive = [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    notifications.applicationName = QString::fromStdString(applicationName(bundle));
    provide<UserNotificationCenter>(std::make_unique<DBusUserNotificationCenter>(
        [] { return QDBusConnection::sessionBus(); }, std::move(notifications)));
    // The copy takes the program's name on the session bus: this process gives it up first.
    provide<ApplicationLauncher>(
        std::make_unique<DetachedLauncher>([] { singleInstance().release(); }));
    FeedUpdaterOptions updates;
    // workspace() is resolved when the callback runs. The workspace is the last facility to be
    // provided, so neither of these callbacks may be called during construction.
    updates.openURL = [](const Url& url) { workspace().openURL(url); };
    updates.reveal = [](const Url& file) { workspace().activateFileViewerSelectingURLs({file}); };
    provide<SoftwareUpdate>(std::make_unique<FeedSoftwareUpdate>(std::move(updates)));
    auto& application = provide<Application>(
        std::make_unique<QtApplication>(get<NotificationCenter>(), x11, bundle));
    provide<Fonts>(std::make_unique<QtFonts>());
    provide<MenuSystem>(std::make_unique<QtMenuSystem>());
    provide<TitledWindowSystem>(std::make_unique<QtTitledWindows>());
    provide<RichTextSystem>(std::make_unique<QtRichTextSystem>());
    provide<ImageFiles>(std::make_unique<QtImageFiles>());
    provide<StatusBar>(std::make_unique<QtStatusBar>());
    // The name comes from the same function as the settings file's, so copies of the program that
    // share their settings also share this name.
    provide<SingleInstance>(std::make_unique<DBusSingleInstance>(
        QString::fromStdString(applicationDomainName(bundle)), queue));
    provide<OpenPanels>(std::make_unique<QtOpenPanels>());
    auto& panes = provide<PaneLookup>(std::make_unique<DesktopEntryPanes>());
    provide<SettingsPanes>(std::make_unique<DesktopEntrySettingsPanes>());
    provide<SystemPlaces>(std::make_unique<DesktopSystemPlaces>());
    // Comes last because it gathers so many of the references kept above, among them the alerts,
    // the application and the panes. The session bus is again passed as a function, to be reached
    // on demand.
    provide<Workspace>(std::make_unique<GioWorkspace>(
        GioWorkspace::Services{queue, alerts, application, entries, panes, x11,
                               [] { return QDBusConnection::sessionBus(); }, &running}));
}

LinuxSystem::~LinuxSystem() {
    // Runs here so that the facilities go while this object is still a complete LinuxSystem,
    // before the base class's destructor starts. The QApplication must still exist at this point.
    destroyFacilities();
}

} // namespace platform::linux_desktop
