#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/gio_workspace.h"
#include "platform/linux/x11_display.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/system.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using platform::Url;
using platform::linux_desktop::GioWorkspace;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// One environment for the whole suite, set before GLib first reads it (it keeps the XDG folders
// for the process): data and configuration folders of the test's own, the system's MIME
// database and icon themes linked in, and a recording application that is the default for
// text, folders, desktop entries and web pages.
struct Desktop {
    // Declared first because the folders below are made inside it by their initialisers, which run
    // in declaration order.
    TempDir root;
    fs::path data = root.mkdir("data");
    fs::path system = root.mkdir("system");
    fs::path files = root.mkdir("files");
    fs::path records = root.mkdir("records");

    Desktop() {
        // With XDG_DATA_DIRS naming only this folder, the system's own applications stay out of
        // the lookups, so type detection and icons have to be linked in.
        fs::create_directory_symlink("/usr/share/mime", system / "mime");
        fs::create_directory_symlink("/usr/share/icons", system / "icons");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_DATA_DIRS", system.c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.mkdir("config").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "Test", 1);
        // The first argument is the record's path and the rest are written one per line. Writing
        // to a .tmp file and renaming it means recorded() can't read a half-written record. With
        // no further arguments the redirection still creates an empty file, so a launch without
        // files is also seen.
        auto recorder = root.write("bin/record", "#!/bin/sh\n"
                                                 "out=\"$1\"; shift\n"
                                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done "
                                                 "> \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        fs::permissions(recorder, fs::perms::owner_all);
        // Only this entry has %F, the field code replaced by the files to open. The others launch
        // without arguments and are recognised by their record's name alone.
        entry("recorder.desktop", "Recorder", "opened", "%F");
        entry("launcher.desktop", "Launcher", "launched", "");
        entry("panel-preferences.desktop", "Panel", "panel", "");
        std::string defaults = "[Default Applications]\n";
        // Each type gets a line such as text/plain=recorder.desktop. There is none for unknown
        // binary data, which is what leaves thing.zz9unknown without an application.
        for (auto type :
             {"text/plain", "inode/directory", "application/x-desktop", "x-scheme-handler/https"})
            defaults += std::string(type) + "=recorder.desktop\n";
        root.write("config/mimeapps.list", defaults);
        root.write("data/applications/mimeapps.list", defaults);
        root.write("files/notes.txt", "text");
        // A space, a semicolon and a command substitution in one name: if it ever went through a
        // shell unquoted, it would be split up or would create a file called x.
        root.write("files/a b;$(touch x).txt", "text");
        // Binary, so that neither its name nor its data gives it an application.
        root.write("files/thing.zz9unknown", std::string("\x00\x01\xfe\xff\x00", 5));
        // This entry and the next have the same form but different records. Only runnable.desktop
        // is given the executable bit here, which is the difference the launch test relies on.
        root.write("files/stray.desktop", entryText("Stray", "stray", ""));
        auto runnable = root.write("files/runnable.desktop", entryText("Runnable", "runnable", ""));
        fs::permissions(runnable, fs::perms::owner_all);
        root.mkdir("files/Folder");
    }
    std::string entryText(const std::string& name, const std::string& record,
                          const std::string& codes) {
        // For recorder.desktop the Exec line becomes the script's path, then the path of
        // records/opened, then %F. The paths go in unquoted, so the temporary folder's path must
        // not contain spaces.
        return "[Desktop Entry]\nType=Application\nName=" + name +
               "\nExec=" + (root.path() / "bin/record").string() + " " +
               (records / record).string() + " " + codes + "\n";
    }
    void entry(const std::string& file, const std::string& name, const std::string& record,
               const std::string& codes) {
        // Tests may also call this later to add an application while the suite runs; they then
        // have to remove the file themselves.
        root.write("data/applications/" + file, entryText(name, record, codes));
    }
    // The arguments a launch recorded, once it has.
    std::optional<std::vector<std::string>> recorded(const std::string& record) {
        // Polls every 20 ms for up to 10 seconds, since the script runs in another process. An
        // empty list means a launch without arguments, while nullopt means that no launch was
        // recorded in time.
        auto path = records / record;
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            // Keeps Qt's event loop turning during the wait, so work queued on the main thread can
            // still go ahead.
            QApplication::processEvents();
            if (fs::exists(path)) {
                std::ifstream in(path);
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                // Consumes the record, so that the next wait for the same name can only be met by
                // a new launch.
                fs::remove(path);
                return lines;
            }
        }
        return std::nullopt;
    }
};

// Filled by the first SetUpTestSuite and shared by the tests from then on.
Desktop* desktop = nullptr;

// The file manager's D-Bus interface, answering ShowItems on the main thread.
class StandInFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves the message unhandled, and Qt answers the caller with a D-Bus
        // error.
        if (message.member() != "ShowItems")
            return false;
        // The first argument of ShowItems is the list of URIs. If it were missing, value(0) would
        // yield an empty list rather than read out of range.
        shown.push_back(message.arguments().value(0).toStringList());
        // A virtual object must send its own reply; without it the caller would wait until its
        // call timed out.
        connection.send(message.createReply());
        return true;
    }
    std::vector<QStringList> shown;
};

} // namespace

// Holds the services a workspace needs and a workspace built on them. The suite's environment is
// set before any fixture object exists, so the members below are constructed with the XDG
// variables already in place.
class GioWorkspaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!desktop)
            desktop = new Desktop();
    }

    // The bus connector is the only part that varies; the other services are the fixture's own, so
    // a test that replaces its workspace still sees alerts in the same presenter.
    std::unique_ptr<GioWorkspace> make(platform::linux_desktop::BusConnector bus) {
        return std::make_unique<GioWorkspace>(GioWorkspace::Services{
            platform::mainQueue(), alerts, application, entries, panes, x11, std::move(bus)});
    }

    Url file(const std::string& relative) {
        return Url::fileURLWithPath((desktop->files / relative).string());
    }
    // Runs the event loop until done, for at most a second.
    static void waitFor(const bool& done) {
        // The flag is taken by reference, so a completion that sets the caller's variable during
        // processEvents ends the loop.
        for (int i = 0; i < 500 && !done; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
    }
    // Opens the URL and waits for the completion.
    std::optional<std::string> open(const Url& url) {
        // The outer optional tells whether the completion ran, the inner one whether it reported a
        // failure. A success is therefore an engaged outer value holding nullopt.
        std::optional<std::optional<std::string>> result;
        workspace->openURL(url, [&](std::optional<std::string> failure) { result = failure; });
        for (int i = 0; i < 100 && !result; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(result);
        // A completion that never came turns into a failure text, so a test expecting nullopt
        // fails instead of taking silence for success.
        return result.value_or("no completion");
    }

    platform::sim::SimAlertPresenter alerts;
    platform::sim::SimApplication application;
    platform::linux_desktop::XdgDesktopEntries entries;
    platform::linux_desktop::DesktopEntryPanes panes;
    platform::linux_desktop::X11Display x11{platform::facility<platform::Log>()};
    // Declared last, so it is built after the services it uses and destroyed before them. The
    // connector only names a connection that these tests don't open, which leaves the default
    // workspace without a bus.
    std::unique_ptr<GioWorkspace> workspace = make([] { return QDBusConnection("none"); });
};

TEST_F(GioWorkspaceTest, AFileOpensWithItsApplicationAsOneArgument) {
    EXPECT_EQ(open(file("a b;$(touch x).txt")), std::nullopt);
    auto arguments = desktop->recorded("opened");
    ASSERT_TRUE(arguments);
    // One element means the whole path arrived as a single argument, neither split at the space
    // nor cut at the semicolon.
    EXPECT_THAT(*arguments, ElementsAre((desktop->files / "a b;$(touch x).txt").string()));
    // Had the substitution in the name been executed, x would have appeared in the script's
    // working folder; both likely places are checked.
    EXPECT_FALSE(fs::exists(desktop->files / "x"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(GioWorkspaceTest, WithoutAHandlerOpeningFailsAndSaysSo) {
    std::vector<std::size_t> alertsAtActivation;
    // Notes how many alerts had been shown at each activation. The single 0 expected at the end
    // proves that the application was activated once, and before the alert appeared.
    application.onActivate = [&] { alertsAtActivation.push_back(alerts.shown.size()); };
    auto failure = open(file("thing.zz9unknown"));
    ASSERT_TRUE(failure);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "“thing.zz9unknown” could not be opened.");
    EXPECT_EQ(alerts.shown[0].informativeText, *failure);
    EXPECT_THAT(alerts.shown[0].buttons, ElementsAre("OK"));
    EXPECT_EQ(alertsAtActivation, std::vector<std::size_t>{0});
}

TEST_F(GioWorkspaceTest, ADesktopEntryRunsOnlyFromAnApplicationsFolderOrWithItsExecutableBit) {
    EXPECT_EQ(
        open(Url::fileURLWithPath((desktop->data / "applications/launcher.desktop").string())),
        std::nullopt);
    // The record is empty because the entry passes no field codes, but the optional is engaged,
    // and that is what counts as a launch.
    EXPECT_TRUE(desktop->recorded("launched"));
    EXPECT_EQ(open(file("runnable.desktop")), std::nullopt);
    EXPECT_TRUE(desktop->recorded("runnable"));
    // Anywhere else it is a document, opened by the application for its type.
    EXPECT_EQ(open(file("stray.desktop")), std::nullopt);
    auto arguments = desktop->recorded("opened");
    ASSERT_TRUE(arguments);
    EXPECT_THAT(*arguments, ElementsAre((desktop->files / "stray.desktop").string()));
    // Running the entry would have produced this record; instead its path was handed to the
    // recorder as a document.
    EXPECT_FALSE(fs::exists(desktop->records / "stray"));
}

TEST_F(GioWorkspaceTest, AMissingSystemApplicationIsNamed) {
    auto failure = open(Url::fileURLWithPath("/System/Library/CoreServices/Dock.app"));
    EXPECT_EQ(failure, "This system has no such application.");
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The alert names the application without its folder or the .app suffix.
    EXPECT_EQ(alerts.shown[0].messageText, "“Dock” could not be opened.");
}

TEST_F(GioWorkspaceTest, ASettingsPageOpensItsPanelOrFails) {
    EXPECT_EQ(
        open(*Url::parse("x-apple.systempreferences:com.apple.ControlCenter-Settings.extension")),
        std::nullopt);
    // Only panel-preferences.desktop writes this record, so it shows which entry the settings URL
    // was turned into.
    EXPECT_TRUE(desktop->recorded("panel"));
    // No panel of its own: the settings application is not opened in its place.
    auto failure = open(*Url::parse("x-apple.systempreferences:com.apple.Foo"));
    EXPECT_EQ(failure, "This desktop has no such settings panel.");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "“Settings” could not be opened.");
}

TEST_F(GioWorkspaceTest, RevealingAsksTheFileManager) {
    PrivateBus bus;
    auto address = QString::fromStdString(bus.address());
    auto service = QDBusConnection::connectToBus(address, "file-manager");
    StandInFileManager manager;
    // The object is registered before the service name, so whoever finds the name on the bus also
    // finds an object that answers.
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    // The address is captured by value, since the connector may be called after this statement. It
    // opens a second named connection, making the workspace a separate client of the same bus.
    workspace = make([address] { return QDBusConnection::connectToBus(address, "workspace"); });
    bool done = false;
    // Starts as a failure, so the later comparison with nullopt also catches a callback that never
    // ran.
    std::optional<std::string> failure = "not called";
    workspace->activateFileViewerSelectingURLs({file("notes.txt"), file("Folder/")},
                                               [&](std::optional<std::string> result) {
                                                   failure = result;
                                                   done = true;
                                               });
    waitFor(done);
    EXPECT_EQ(failure, std::nullopt);
    ASSERT_EQ(manager.shown.size(), 1u);
    // Both items travel in one ShowItems call, in the order given.
    EXPECT_EQ(manager.shown[0], (QStringList{QString::fromStdString(file("notes.txt").string()),
                                             QString::fromStdString(file("Folder/").string())}));
    // Done while manager is still alive. Qt keeps named connections in a table for the whole
    // process, so they are also closed by name before the private bus goes away.
    service.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("file-manager");
    QDBusConnection::disconnectFromBus("workspace");
}

TEST_F(GioWorkspaceTest, WithoutAFileManagerTheFolderOpens) {
    PrivateBus bus;
    auto address = QString::fromStdString(bus.address());
    workspace = make([address] { return QDBusConnection::connectToBus(address, "lonely"); });
    std::optional<std::string> failure = "not called";
    bool done = false;
    workspace->activateFileViewerSelectingURLs({file("notes.txt")},
                                               [&](std::optional<std::string> result) {
                                                   failure = result;
                                                   done = true;
                                               });
    waitFor(done);
    EXPECT_EQ(failure, std::nullopt);
    auto arguments = desktop->recorded("opened");
    ASSERT_TRUE(arguments);
    // The containing folder is opened, not the file, through the default application for
    // inode/directory.
    EXPECT_THAT(*arguments, ElementsAre(desktop->files.string()));
    QDBusConnection::disconnectFromBus("lonely");
}

TEST_F(GioWorkspaceTest, ApplicationsAreDesktopEntries) {
    auto recorder = workspace->urlForApplicationWithBundleIdentifier("recorder");
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->path(), (desktop->data / "applications/recorder.desktop").string());
    // An identifier is an entry's file name without .desktop. One that climbs out of the folder
    // with ../ finds nothing, just like an unknown name.
    EXPECT_EQ(workspace->urlForApplicationWithBundleIdentifier("missing"), std::nullopt);
    EXPECT_EQ(workspace->urlForApplicationWithBundleIdentifier("../recorder"), std::nullopt);
    EXPECT_EQ(workspace->urlForApplicationToOpenURL(file("notes.txt")), recorder);
    EXPECT_EQ(workspace->urlForApplicationToOpenURL(*Url::parse("https://example.org/")), recorder);
    EXPECT_EQ(workspace->urlForApplicationToOpenURL(file("thing.zz9unknown")), std::nullopt);
}

TEST_F(GioWorkspaceTest, TheSystemInformationApplicationIsTheDesktopsOwn) {
    const std::string profiler = "com.apple.SystemProfiler";
    EXPECT_EQ(workspace->urlForApplicationWithBundleIdentifier(profiler), std::nullopt);
    // An entry that bears the requested identifier must still not be returned; only the hardinfo
    // entry added next makes the lookup succeed. The lookups before and after also require new
    // entries to be noticed while the workspace is running.
    desktop->entry(profiler + ".desktop", "Not this one", "profiler", "");
    EXPECT_EQ(workspace->urlForApplicationWithBundleIdentifier(profiler), std::nullopt);
    desktop->entry("hardinfo.desktop", "System Information", "hardinfo", "");
    auto found = workspace->urlForApplicationWithBundleIdentifier(profiler);
    ASSERT_TRUE(found);
    EXPECT_EQ(open(*found), std::nullopt);
    EXPECT_TRUE(desktop->recorded("hardinfo"));
    // The applications folder is shared by the suite, so entries left here would change what later
    // tests find.
    fs::remove(desktop->data / "applications/hardinfo.desktop");
    fs::remove(desktop->data / ("applications/" + profiler + ".desktop"));
}

TEST_F(GioWorkspaceTest, IconsComeFromTheTheme) {
    for (auto* relative : {"notes.txt", "Folder", "stray.desktop"}) {
        auto icon = workspace->iconForFile((desktop->files / relative).string());
        ASSERT_TRUE(icon) << relative;
        ASSERT_TRUE(icon->bitmap());
        EXPECT_EQ(icon->size(), (platform::Size{16, 16})) << relative;
        // A caller that has read the file's type gets the same icon.
        auto path = (desktop->files / relative).string();
        auto type = platform::fileTypeAt(path);
        ASSERT_TRUE(type) << relative;
        auto same = workspace->iconForExistingFile(path, *type);
        ASSERT_TRUE(same && same->bitmap()) << relative;
        // Comparing pixels shows that the route with a known file type picks the same image, not
        // merely one of the same size.
        EXPECT_EQ(same->bitmap()->pixels, icon->bitmap()->pixels) << relative;
    }
    EXPECT_EQ(platform::fileTypeAt((desktop->files / "none.txt").string()), std::nullopt);
    EXPECT_EQ(platform::fileTypeAt((desktop->files / "Folder").string()),
              platform::FileType::directory);
    EXPECT_EQ(workspace->iconForFile((desktop->files / "none.txt").string()), std::nullopt);
    EXPECT_TRUE(workspace->iconForContentType(platform::folderContentType));
    EXPECT_TRUE(workspace->namedImage(platform::NamedImage::computer));
    EXPECT_TRUE(workspace->namedImage(platform::NamedImage::network));
}

TEST_F(GioWorkspaceTest, AnEntrysIconFileIsReadOnlyWhenSmallAndRegular) {
    QImage red(8, 8, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    auto png = desktop->root.path() / "red.png";
    ASSERT_TRUE(red.save(QString::fromStdString(png.string())));
    // One byte more than 1 MiB: (1 << 20) + 1 is 1,048,577.
    auto big = desktop->root.write("big.png", std::string((1 << 20) + 1, 'x'));
    struct Case {
        std::string icon;
        bool red;
    };
    // /dev/zero has no end, so reading it as an ordinary file would never finish. The refused
    // cases must still yield an icon, only not the red one.
    std::vector<Case> table{{png.string(), true}, {big.string(), false}, {"/dev/zero", false}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Each case has an entry file of its own, so an icon found for one path can't answer for
        // the next.
        auto path = desktop->root.write("icons/entry" + std::to_string(i) + ".desktop",
                                        "[Desktop Entry]\nType=Application\nName=E\nExec=true\n"
                                        "Icon=" +
                                            table[i].icon + "\n");
        auto icon = workspace->iconForFile(path.string());
        ASSERT_TRUE(icon) << table[i].icon;
        // Samples the centre, away from edges that scaling might blend; in a bitmap 16 pixels wide
        // that is column 8. Indices 0, 1 and 3 are compared as red, green and alpha.
        auto* pixel = icon->bitmap()->pixel(icon->bitmap()->width / 2, icon->bitmap()->height / 2);
        EXPECT_EQ(pixel[0] == 255 && pixel[1] == 0 && pixel[3] == 255, table[i].red)
            << table[i].icon;
    }
}

TEST_F(GioWorkspaceTest, ForceTerminatingEndsOnlyAnotherProcess) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only sleeps until it is killed. _exit keeps it from running the exit handlers
        // it inherited from the test process.
        pause();
        _exit(0);
    }
    EXPECT_TRUE(workspace->forceTerminate(child));
    int status = 0;
    // Reaping must come before the second attempt: until then the dead child keeps its process
    // number, and a signal to it would still succeed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_FALSE(workspace->forceTerminate(child));
    EXPECT_FALSE(workspace->forceTerminate(getpid()));
    EXPECT_FALSE(workspace->forceTerminate(1));
    // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so
    // neither may be passed on as if it were a single process.
    EXPECT_FALSE(workspace->forceTerminate(0));
    EXPECT_FALSE(workspace->forceTerminate(-1));
    // Offscreen there is no X server: no frontmost application.
    EXPECT_EQ(workspace->frontmostApplication(), std::nullopt);
    EXPECT_FALSE(workspace->isAccessibilityTrusted());
}
