/*
 * These tests run the real updater and its window against a local HTTP server whose answers each
 * test sets, and read the outcome from the window's texts, the recorded delegate calls, the
 * server's request log and the files left on disk. The usual path is offerDownload() to publish a
 * signed feed, checkAndWait() to fetch it, and downloadAndWait() to press the button and wait for
 * the verdict. The updater is made on first use with the options and settings of that moment, so a
 * test that changes either must do so before, or reset updater_ to get a new one. The check date
 * and the automatic setting live in the shared user defaults, which the fixture clears for each
 * test.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTextBrowser>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/user_defaults.h"
#include "platform/linux/feed_updater.h"
#include "platform/linux/qt_update_window.h"
#include "platform/network/update_signature.h"
#include "platform/text/base64.h"
#include "support/info_keys.h"
#include "support/qt_wait.h"
#include "support/reporting_daemon.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

using namespace std::chrono_literals;
using platform::PlistValue;
using platform::linux_desktop::FeedUpdater;
using platform::linux_desktop::FeedUpdaterOptions;
namespace signing = platform::update_signature;

namespace {

// The loopback server of tests/platform/linux/tools/update_server.py, serving a folder.
class UpdateServer {
public:
    // The folder is declared before the daemon, so it exists when its path is handed to the
    // server.
    UpdateServer()
        : daemon_(startReportingDaemon({"python3",
                                        testDataPath("platform/linux/tools/update_server.py"),
                                        folder_.path().string(), "{fd}"},
                                       "install python3")) {}
    // Runs before the members are destroyed, so the server is stopped while its folder still
    // exists.
    ~UpdateServer() { stopReportingDaemon(daemon_); }

    std::string url(const std::string& path) const {
        // The line the daemon reported at its start is the port it listens on.
        return "http://127.0.0.1:" + daemon_.line + path;
    }
    void route(const std::string& path, nlohmann::json route) {
        // Replaces an earlier route for the same path and writes the whole table out again. Tests
        // do this while the server runs, so a changed route holds from the next request on without
        // a restart.
        routes_[path] = std::move(route);
        folder_.write("routes.json", routes_.dump());
    }
    void serve(const std::string& path, const std::string& file, const std::string& contents) {
        // The file is written before the route that names it, so the route never points at a file
        // that does not exist yet.
        folder_.write(file, contents);
        route(path, {{"file", file}});
    }
    // The requested paths in order of arrival, one for each line of the log. While there is no log
    // the stream fails to open and the list is empty, which the tests use to prove that nothing
    // was fetched.
    std::vector<std::string> requests() const {
        std::ifstream log(folder_.path() / "requests.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

private:
    TempDir folder_;
    nlohmann::json routes_ = nlohmann::json::object();
    ReportingDaemon daemon_;
};

// Plays both delegate roles and records what it is told. Tests steer it through showNow and
// channels, which are read at each call and may change between two checks.
struct Presentation : platform::UpdatePresentationDelegate, platform::UpdaterDelegate {
    bool supportsQuietReminders() override { return true; }
    bool shouldShowScheduledUpdateNow(const platform::UpdateItem& update, bool focus) override {
        asked.push_back({update, focus});
        return showNow;
    }
    void willShowUpdate(bool handle, const platform::UpdateItem& update,
                        const platform::UpdateState& state) override {
        decisions.push_back({handle, update, state});
    }
    void updateGotAttention(const platform::UpdateItem& update) override {
        attention.push_back(update);
    }
    void updateFlowWillEnd() override { ++flowEnds; }
    std::set<std::string> allowedUpdateChannels() override { return channels; }

    // What the updater asked before showing a scheduled update; a check the user starts adds none.
    struct Question {
        platform::UpdateItem update;
        bool immediateFocus;
    };
    // What the updater decided. The handle flag is false when it leaves the showing to the
    // delegate.
    struct Decision {
        bool handle;
        platform::UpdateItem update;
        platform::UpdateState state;
    };
    bool showNow = true;
    std::set<std::string> channels;
    std::vector<Question> asked;
    std::vector<Decision> decisions;
    std::vector<platform::UpdateItem> attention;
    int flowEnds = 0;
};

// Gives each test its own server, signing keys and folders, with an installed "Tool" of version
// 0.1, build 1.
class FeedUpdaterTest : public ::testing::Test {
protected:
    // The defaults outlive a single test, so a check date left by an earlier one could keep a
    // scheduled check from being due.
    FeedUpdaterTest() {
        for (auto key : {"RevelaUpdateChecksAutomatically", "RevelaUpdateLastCheckDate"})
            (void)platform::standardUserDefaults().removeObjectForKey(key);
        useFeed(server.url("/feed.xml"));
    }

    // Describes the installed program and its feed. The key is expected in base64; without one,
    // the public half of this test's key pair is used, so signatures made with keys.secretKey
    // verify.
    void useFeed(const std::string& url, std::optional<std::string> key = std::nullopt) {
        info.set({
            {"CFBundleName", PlistValue::string("Tool")},
            {"CFBundleShortVersionString", PlistValue::string("0.1")},
            {"CFBundleVersion", PlistValue::string("1")},
            {"RevelaUpdateFeedURL", PlistValue::string(url)},
            {"RevelaUpdateSigningKey",
             PlistValue::string(key.value_or(platform::base64::encode(keys.publicKey)))},
        });
    }

    // Signs the contents by way of a scratch file, because the signing function reads from a file
    // descriptor. The scratch file is overwritten at each call; only the returned base64 text
    // matters.
    std::string signatureOf(const std::string& contents,
                            const std::vector<std::uint8_t>& secretKey) {
        auto path = scratch.write("signed", contents);
        int fd = open(path.c_str(), O_RDONLY);
        auto signature = signing::signFile(fd, secretKey);
        close(fd);
        return platform::base64::encode(*signature);
    }

    // One feed entry. The length and signature are written as given and need not match what the
    // server sends, which the failure tests rely on. The notes hold a link and a remote image, so
    // a test can check that the first is passed on and the second is not loaded. An empty channel
    // leaves the element out.
    std::string item(const std::string& version, const std::string& shortVersion,
                     const std::string& url, std::uint64_t length, const std::string& signature,
                     const std::string& channel = "") {
        return "<item><title>Tool " + shortVersion + "</title><r:version>" + version +
               "</r:version><r:shortVersion>" + shortVersion + "</r:shortVersion>" +
               (channel.empty() ? "" : "<r:channel>" + channel + "</r:channel>") +
               "<description><![CDATA[<p>Faster <a href=\"https://example.org/n\">menus</a>."
               "<img src=\"http://127.0.0.1:9/tracker.png\"></p>]]></description>"
               "<enclosure url=\"" +
               url + "\" length=\"" + std::to_string(length) + "\" r:signature=\"" + signature +
               "\"/></item>";
    }

    static std::string feedOf(const std::string& items) {
        // Declares the r prefix that the version, channel and signature of each item use.
        return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
               "xmlns:r=\"urn:x-pomodeck-revela:updates:1\"><channel><title>Tool</title>" +
               items + "</channel></rss>";
    }

    // A feed offering version 0.2, whose download is the contents, signed as told.
    void offerDownload(const std::string& contents, std::optional<std::string> signature = {},
                       std::optional<std::uint64_t> length = {}) {
        // Publishes the download and the feed with plain routes, replacing special ones a test set
        // earlier. A test that wants a redirect, an error or a slow answer must therefore set its
        // route after this call.
        server.serve("/tool-0.2.tar.gz", "tool.tar.gz", contents);
        // The default signature covers the contents really served, and the default length is their
        // size, so without further arguments the offer passes all checks.
        server.serve("/feed.xml", "feed.xml",
                     feedOf(item("2", "0.2", server.url("/tool-0.2.tar.gz"),
                                 length.value_or(contents.size()),
                                 signature.value_or(signatureOf(contents, keys.secretKey)))));
    }

    // Makes the updater on first use and returns the same one until updater_ is reset. The
    // shortened timeouts let a silent or stalled server fail a test within seconds.
    FeedUpdater& updater() {
        if (!updater_) {
            FeedUpdaterOptions options;
            options.downloadFolder = [this] { return downloads.path(); };
            options.partialDownloadFolder = [this] { return partials.path(); };
            options.allowLoopbackHttp = true;
            options.openURL = [this](const platform::Url& url) { opened.push_back(url); };
            options.reveal = [this](const platform::Url& url) { revealed.push_back(url); };
            options.feedTimeout = 1500ms;
            options.downloadIdleTimeout = 1500ms;
            // Runs after the defaults above are set, so a test can override any of them.
            if (adjust)
                adjust(options);
            // The same object serves as both delegates, so all calls end up in one record.
            updater_ = std::make_unique<FeedUpdater>(delegate, delegate, options);
        }
        return *updater_;
    }

    // Requires an existing window; headline() copes without one and returns an empty text, so it
    // can also be used in failure messages.
    platform::linux_desktop::UpdateWindow& window() { return *updater().window(); }
    QString headline() { return updater().window() ? window().headlineText() : QString(); }

    // Checks as the user does and waits for the outcome or the offer.
    void checkAndWait() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(updater().start());
        updater().checkForUpdates();
        // A running check turns canCheckForUpdates() off, and it comes back with any outcome: an
        // offer, no newer version or an error.
        ASSERT_TRUE(waitUntil([&] { return updater().canCheckForUpdates(); }));
    }

    void downloadAndWait() {
        ASSERT_TRUE(window().isShowingOffer()) << headline().toStdString();
        window().downloadButton()->click();
        // The close button appears when the download is over, whether it succeeded or failed, so
        // callers must still look at the headline. isHidden() asks about the button itself and
        // does not depend on its window being on screen.
        ASSERT_TRUE(waitUntil([&] { return !window().closeButton()->isHidden(); }))
            << headline().toStdString();
    }

    static std::vector<std::string> filesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is iterated in no fixed order, so the names are sorted to make comparisons
        // repeatable.
        std::ranges::sort(names);
        return names;
    }
    std::vector<std::string> downloadedFiles() const { return filesIn(downloads.path()); }

    UpdateServer server;
    // Fresh for each test; the public half goes into the program's settings through useFeed().
    signing::KeyPair keys = signing::generateKeyPair();
    InfoKeys info{{}};
    TempDir scratch;
    TempDir downloads;
    TempDir partials;
    // Changes the options of the next updater made.
    std::function<void(FeedUpdaterOptions&)> adjust;
    std::shared_ptr<Presentation> delegate = std::make_shared<Presentation>();
    std::vector<platform::Url> opened;
    std::vector<platform::Url> revealed;
    // Declared last and so destroyed first, while the folders, lists and server that its callbacks
    // use still exist.
    std::unique_ptr<FeedUpdater> updater_;
};

// Checks the address rule alone, without a network: https always passes when there is a host, and
// plain http passes only with the test option and a literal loopback address.
TEST(UpdateURLs, OnlyHttpsOrWhereTestsAllowItLoopbackHttp) {
    struct Case {
        std::string url;
        bool allowed;
        bool allowedInTests;
    };
    const std::vector<Case> cases{
        {"https://updates.example.org/feed.xml", true, true},
        {"HTTPS://updates.example.org/feed.xml", true, true},
        {"https://127.0.0.1/feed.xml", true, true},
        {"http://127.0.0.1:8000/feed.xml", false, true},
        {"http://127.1.2.3/feed.xml", false, true},
        {"http://[::1]:8000/feed.xml", false, true},
        {"http://localhost/feed.xml", false, false},
        {"http://updates.example.org/feed.xml", false, false},
        {"http://192.0.2.1/feed.xml", false, false},
        {"http://[::ffff:10.0.0.1]/feed.xml", false, false},
        {"ftp://127.0.0.1/feed.xml", false, false},
        {"file:///etc/passwd", false, false},
        {"https:///nohost", false, false},
    };
    for (const auto& c : cases) {
        QUrl url(QString::fromStdString(c.url));
        EXPECT_EQ(platform::linux_desktop::isAllowedUpdateURL(url, false), c.allowed) << c.url;
        EXPECT_EQ(platform::linux_desktop::isAllowedUpdateURL(url, true), c.allowedInTests)
            << c.url;
    }
}

TEST(UpdateURLs, TheShippedProgramAllowsNoPlainHttp) {
    InfoKeys info({{"RevelaUpdateFeedURL", PlistValue::string("http://127.0.0.1:9/feed.xml")}});
    // Default options, unlike the fixture's, do not allow plain http, so even a loopback feed is
    // refused at the start.
    FeedUpdater updater({}, {}, FeedUpdaterOptions{});
    auto started = updater.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description, "The update feed must be fetched over https.");
}

TEST(UpdateURLs, DownloadNamesAreSingleSafeComponents) {
    // Slashes and control characters become dashes and leading dots are dropped: "../../.bashrc"
    // turns into "..-..-.bashrc" and then "-..-.bashrc". If nothing is left, the name is "update".
    // The limit is 200 bytes, not characters: after 196 x a four-byte character just fits, after
    // 198 it would end at 202 and is dropped whole. The string with the zero byte needs its
    // explicit length, or it would end after "a".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"tool-0.2.tar.gz", "tool-0.2.tar.gz"},
        {"../../.bashrc", "-..-.bashrc"},
        {"..", "update"},
        {"", "update"},
        {".hidden", "hidden"},
        {std::string("a\0b\nc", 5), "a-b-c"},
        {std::string(300, 'x'), std::string(200, 'x')},
        // Cut before a character that would not fit whole.
        {std::string(199, 'x') + "\u00e9t\u00e9.tar.gz", std::string(199, 'x')},
        {std::string(198, 'x') + "\U0001F600.tar.gz", std::string(198, 'x')},
        {std::string(196, 'x') + "\U0001F600.tar.gz", std::string(196, 'x') + "\U0001F600"},
        // Bytes that are no UTF-8 lose at most three more.
        {std::string(300, '\xa9'), std::string(197, '\xa9')},
    };
    for (const auto& [component, name] : cases)
        EXPECT_EQ(platform::linux_desktop::safeDownloadName(component), name) << component;
}

// The whole successful path, from the offer through the notes and the download to the saved file,
// then a second download of the same update.
TEST_F(FeedUpdaterTest, AGoodUpdateIsOfferedDownloadedVerifiedAndRevealed) {
    const std::string contents(70000, 'u');
    offerDownload(contents);
    EXPECT_FALSE(updater().canCheckForUpdates()) << "not started";
    checkAndWait();
    EXPECT_EQ(headline().toStdString(), "Tool 0.2 is available.");
    EXPECT_EQ(window().detailText().toStdString(), "You have 0.1.");
    EXPECT_EQ(window().windowTitle().toStdString(), "Software Update");
    ASSERT_EQ(delegate->decisions.size(), 1u);
    EXPECT_TRUE(delegate->decisions[0].handle);
    EXPECT_EQ(delegate->decisions[0].update, (platform::UpdateItem{"0.2", "2"}));
    EXPECT_TRUE(delegate->decisions[0].state.userInitiated);
    EXPECT_TRUE(delegate->asked.empty()) << "the user asked: no question";
    EXPECT_TRUE(updater().lastUpdateCheckDate());
    // The notes show, load nothing, and their links go to the workspace.
    EXPECT_TRUE(window().notes()->toPlainText().contains("Faster menus."));
    // An invalid result means that the notes view gives the document no image data, so showing the
    // notes sends no request to the address in them.
    EXPECT_FALSE(
        window()
            .notes()
            ->loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:9/tracker.png"))
            .isValid());
    // Emits the signal a click on the link would cause; the address must arrive at the openURL
    // option.
    emit window().notes()->anchorClicked(QUrl("https://example.org/n"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].string(), "https://example.org/n");

    downloadAndWait();
    EXPECT_EQ(headline().toStdString(), "Tool 0.2 was downloaded and verified.");
    auto saved = downloads.path() / "tool-0.2.tar.gz";
    EXPECT_EQ(window().detailText().toStdString(),
              "It is saved as " + saved.string() +
                  ". Nothing was installed: install it with the package manager, or by hand.");
    EXPECT_EQ(downloadedFiles(), std::vector<std::string>{"tool-0.2.tar.gz"});
    std::ifstream in(saved, std::ios::binary);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 characters.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == contents);
    struct stat info {};
    ASSERT_EQ(stat(saved.c_str(), &info), 0);
    // The mask keeps only the permission bits: the owner may read and write, all others may only
    // read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_FALSE(info.st_mode & S_IXUSR) << "nothing downloaded is made runnable";
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0], platform::Url::fileURLWithPath(saved.string()));
    EXPECT_TRUE(updater().canCheckForUpdates());

    // A second download of the same update takes a new name: nothing is replaced.
    updater().checkForUpdates();
    // The window still shows the result of the first download, so the test waits for the new offer
    // itself.
    ASSERT_TRUE(waitUntil([&] { return window().isShowingOffer(); }));
    downloadAndWait();
    // The number goes before the last extension only, giving "tool-0.2.tar 2.gz". It sorts first
    // because a space comes before a dot.
    EXPECT_EQ(downloadedFiles(),
              (std::vector<std::string>{"tool-0.2.tar 2.gz", "tool-0.2.tar.gz"}));

    window().close();
    // Two checks and two downloads in the same window count as one flow, which ends when the
    // window closes.
    EXPECT_EQ(delegate->flowEnds, 1);
}

// The feed holds the installed build 1 and a build 3 on the beta channel. While the delegate
// allows no channel the newer one is passed over, and the answer is that 0.1 is the newest.
TEST_F(FeedUpdaterTest, NoNewerVersion) {
    server.serve(
        "/feed.xml", "feed.xml",
        feedOf(item("1", "0.1", server.url("/x"), 3, signatureOf("abc", keys.secretKey)) +
               item("3", "0.3", server.url("/x"), 3, signatureOf("abc", keys.secretKey), "beta")));
    checkAndWait();
    EXPECT_EQ(headline().toStdString(), "Tool 0.1 is the newest version.");
    EXPECT_TRUE(delegate->decisions.empty());
    // The same updater is kept, so the allowed channels have to be asked for again at the next
    // check.
    delegate->channels = {"beta"};
    updater().checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return window().isShowingOffer(); }));
    EXPECT_EQ(headline().toStdString(), "Tool 0.3 is available.");
}

// Each case breaks one property of an otherwise good offer, and none may leave a file in the
// download folder or reveal anything.
TEST_F(FeedUpdaterTest, DownloadsThatFailTheirChecksAreDeleted) {
    const std::string contents = "the real download";
    // A valid key pair, but not the one whose public key the program has, so its signature is well
    // formed and still wrong.
    auto other = signing::generateKeyPair();
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string headline;
    };
    const std::string badSignature =
        "The download's signature does not match the update's signing key, so it was deleted.";
    // The contents are 17 bytes long. In the Content-Length case the feed claims 16, so the
    // mismatch shows in the answer's header; the two cases after it expect the mismatch to be
    // found from the bytes received.
    const std::vector<Case> cases{
        {"bad signature",
         [&] { offerDownload(contents, signatureOf("other bytes", keys.secretKey)); },
         badSignature},
        {"wrong key", [&] { offerDownload(contents, signatureOf(contents, other.secretKey)); },
         badSignature},
        {"a Content-Length other than the feed's",
         [&] { offerDownload(contents, std::nullopt, contents.size() - 1); },
         "The download's length is not the one the update feed gives."},
        {"bytes beyond the feed's length",
         [&] {
             // The feed says 17 bytes and the route sends 5 more, 22 in all.
             offerDownload(contents);
             server.route("/tool-0.2.tar.gz",
                          {{"file", "tool.tar.gz"}, {"length", nullptr}, {"extra", 5}});
         },
         "The download is larger than the update feed says."},
        {"fewer bytes than the feed's length",
         [&] {
             // The feed claims 21 bytes and only 17 arrive. The signature fits those 17, so it is
             // the length check that must catch this.
             offerDownload(contents, std::nullopt, contents.size() + 4);
             server.route("/tool-0.2.tar.gz", {{"file", "tool.tar.gz"}, {"length", nullptr}});
         },
         "The download is shorter than the update feed says."},
        {"a missing download",
         [&] {
             offerDownload(contents);
             server.route("/tool-0.2.tar.gz", {{"status", 404}});
         },
         "The update server answered with the error 404."},
    };
    for (const auto& c : cases) {
        c.arrange();
        // Starts each case with a new updater and window, so a headline cannot be left over from
        // the case before. The server and the folders are shared by all cases.
        updater_.reset();
        checkAndWait();
        downloadAndWait();
        EXPECT_EQ(headline().toStdString(), c.headline) << c.name;
        EXPECT_TRUE(downloadedFiles().empty()) << c.name;
        EXPECT_TRUE(revealed.empty()) << c.name;
    }
}

// The limit is judged by the length in the feed. One byte over 256 MiB is refused although the
// file served has only 5 bytes.
TEST_F(FeedUpdaterTest, AnOversizedUpdateIsNotDownloaded) {
    offerDownload("small", std::nullopt, (256u << 20) + 1);
    checkAndWait();
    window().downloadButton()->click();
    // The refusal comes within the click, without any wait, and the request log shows that the
    // download was never asked for.
    EXPECT_EQ(headline().toStdString(),
              "The update is larger than 256 MiB, so it was not downloaded.");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/feed.xml"});
    EXPECT_TRUE(downloadedFiles().empty());
}

// Follows the partial file: it lies in the cache folder while the bytes arrive, moves to the
// download folder only once verified, and is gone after either outcome.
TEST_F(FeedUpdaterTest, AnUnverifiedDownloadStaysInTheCacheUntilItChecksOut) {
    const std::string contents(2000, 'd');
    offerDownload(contents);
    // 2000 bytes in pieces of 500 every 0.2 seconds take about 0.8 seconds, long enough to see the
    // partial file while it exists.
    server.route("/tool-0.2.tar.gz", {{"file", "tool.tar.gz"}, {"drip", {500, 0.2}}});
    // A run that ended in the middle of a download left its part behind.
    partials.write("tool-0.1.tar.gz.part", "stale");
    checkAndWait();
    window().downloadButton()->click();
    // Asking for exactly one file also proves that the stale part of 0.1 was removed.
    ASSERT_TRUE(waitUntil([&] {
        return filesIn(partials.path()).size() == 1 &&
               filesIn(partials.path())[0] == "tool-0.2.tar.gz.part";
    }));
    EXPECT_TRUE(downloadedFiles().empty()) << "nothing unverified in the download folder";
    ASSERT_TRUE(waitUntil([&] { return !window().closeButton()->isHidden(); }));
    EXPECT_EQ(headline().toStdString(), "Tool 0.2 was downloaded and verified.");
    EXPECT_EQ(downloadedFiles(), std::vector<std::string>{"tool-0.2.tar.gz"});
    EXPECT_TRUE(filesIn(partials.path()).empty());

    // A download that does not check out never reaches the download folder.
    offerDownload(contents, signatureOf("other bytes", keys.secretKey));
    // offerDownload() has put the plain route back, so this second download arrives without the
    // delay.
    updater().checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return window().isShowingOffer(); }));
    downloadAndWait();
    EXPECT_EQ(headline().toStdString(),
              "The download's signature does not match the update's signing key, so it was "
              "deleted.");
    // The one file is the verified download from before; the failed one added nothing beside it.
    EXPECT_EQ(downloadedFiles(), std::vector<std::string>{"tool-0.2.tar.gz"});
    EXPECT_TRUE(filesIn(partials.path()).empty());
}

// A rename cannot move a file from one file system to another, so here the verified download has
// to be copied. The result must look the same as after a move: whole contents, usual mode and an
// empty cache.
TEST_F(FeedUpdaterTest, ADownloadFolderOnAnotherFileSystemGetsAWholeCopy) {
    // /dev/shm is a memory file system, the temporary folder usually not.
    char pattern[] = "/dev/shm/revela-partials-XXXXXX";
    struct stat shm {
    }, tmp{};
    // mkdtemp() writes the name of the folder it made into pattern, which is why that is an array
    // and not a constant.
    if (!mkdtemp(pattern))
        GTEST_SKIP() << "no /dev/shm";
    std::filesystem::path cache(pattern);
    stat(cache.c_str(), &shm);
    stat(downloads.path().c_str(), &tmp);
    // Equal device numbers mean that a plain rename would work and the copy would not be
    // exercised, so the test is skipped. The folder is removed first because GTEST_SKIP returns at
    // once.
    if (shm.st_dev == tmp.st_dev) {
        std::filesystem::remove_all(cache);
        GTEST_SKIP() << "one file system";
    }
    adjust = [&](FeedUpdaterOptions& options) {
        // The callback holds its own copy of the path, because the updater lives in the fixture
        // and outlasts this function's variables.
        options.partialDownloadFolder = [cache] { return cache; };
    };
    const std::string contents(70000, 'c');
    offerDownload(contents);
    checkAndWait();
    downloadAndWait();
    EXPECT_EQ(headline().toStdString(), "Tool 0.2 was downloaded and verified.");
    EXPECT_EQ(downloadedFiles(), std::vector<std::string>{"tool-0.2.tar.gz"});
    std::ifstream in(downloads.path() / "tool-0.2.tar.gz", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == contents);
    struct stat info {};
    ASSERT_EQ(stat((downloads.path() / "tool-0.2.tar.gz").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // The partial file must be removed after the copy; a rename would have taken it away by
    // itself.
    EXPECT_TRUE(filesIn(cache).empty());
    std::filesystem::remove_all(cache);
}

TEST_F(FeedUpdaterTest, ASlowDownloadEndsAtADeadlineThatGrowsWithItsLength) {
    // 1000 bytes at 100 bytes every 0.2 seconds: 2 seconds, never idle for long.
    const std::string contents(1000, 's');
    struct Case {
        std::uint64_t bytesPerSecond;
        std::string headline;
    };
    // The deadline is the base plus the length divided by the rate. At 2^30 bytes a second, 1000
    // bytes add 0 whole seconds, so 1 second remains and the 2-second download is cut off. At 100
    // bytes a second they add 10, and 11 seconds are plenty. The idle timeout of 1.5 seconds plays
    // no part, since a piece arrives every 0.2 seconds.
    const std::vector<Case> cases{
        {1u << 30, "The download stopped: it took longer than 1 second."},
        {100, "Tool 0.2 was downloaded and verified."},
    };
    for (const auto& c : cases) {
        // Takes effect only when the next updater is made, which happens in checkAndWait() after
        // the reset below, while c still refers to this case.
        adjust = [&](FeedUpdaterOptions& options) {
            options.downloadDeadlineBase = 1s;
            options.downloadBytesPerSecond = c.bytesPerSecond;
        };
        offerDownload(contents);
        server.route("/tool-0.2.tar.gz", {{"file", "tool.tar.gz"}, {"drip", {100, 0.2}}});
        updater_.reset();
        checkAndWait();
        downloadAndWait();
        EXPECT_EQ(headline().toStdString(), c.headline) << c.bytesPerSecond;
        EXPECT_TRUE(filesIn(partials.path()).empty()) << c.bytesPerSecond;
    }
    FeedUpdaterOptions defaults;
    // By default the slowest rate allowed for is 16 KiB a second, so a download of the full 256
    // MiB gets 16384 seconds, about four and a half hours, on top of the base.
    EXPECT_EQ(platform::linux_desktop::downloadDeadline(defaults, 256u << 20),
              defaults.downloadDeadlineBase + std::chrono::seconds((256u << 20) / (16u << 10)));
}

// Covers redirects of the feed and of the download: too many of them, and ones that lead to an
// address that is not https.
TEST_F(FeedUpdaterTest, RedirectsThatCannotBeFollowedSaySo) {
    struct Case {
        std::string name;
        std::string redirect; // of the feed, or of the download when it starts with "download"
        std::string headline;
    };
    const std::string feedHttps = "The update feed must be fetched over https.";
    const std::vector<Case> cases{
        {"a loop", "/feed.xml", "The update server redirected too often."},
        {"a chain of eleven", "/hop", "The update server redirected too often."},
        {"to a file", "file:///etc/passwd", feedHttps},
        {"to ftp", "ftp://127.0.0.1/feed.xml", feedHttps},
        {"to data", "data:,feed", feedHttps},
        {"download to a file", "download file:///etc/passwd",
         "The update must be downloaded over https."},
        {"download in a loop", "download /tool-0.2.tar.gz",
         "The update server redirected too often."},
    };
    for (const auto& c : cases) {
        // Puts the plain routes for the feed and the download back, so the redirect of the case
        // before is gone.
        offerDownload("bytes");
        // The prefix "download " is 9 characters long; what follows it is the target.
        bool download = c.redirect.starts_with("download ");
        auto target = download ? c.redirect.substr(9) : c.redirect;
        // A target that begins with a slash is a path on the test server and needs its address in
        // front; all others are used as they stand.
        auto location = target.starts_with("/") ? server.url(target) : target;
        if (download) {
            server.route("/tool-0.2.tar.gz", {{"redirect", location}});
        } else {
            // For the chain, /feed.xml leads to /hop1 as the first redirect and /hop10 leads to
            // /hop11 as the eleventh, one more than is followed. The other feed cases set the hop
            // routes as well but do not use them.
            server.route(
                "/feed.xml",
                {{"redirect", c.name == "a chain of eleven" ? server.url("/hop1") : location}});
            for (int hop = 1; hop <= 11; ++hop)
                server.route("/hop" + std::to_string(hop),
                             {{"redirect", server.url("/hop" + std::to_string(hop + 1))}});
        }
        updater_.reset();
        checkAndWait();
        if (download)
            downloadAndWait();
        EXPECT_EQ(headline().toStdString(), c.headline) << c.name;
    }
    // Ten hops are followed.
    offerDownload("bytes");
    server.route("/feed.xml", {{"redirect", server.url("/hop1")}});
    // /hop1 to /hop9 still redirect as set in the loop above. /hop10 now answers with the feed, so
    // the tenth redirect is the last one and succeeds.
    server.route("/hop10", {{"file", "feed.xml"}});
    updater_.reset();
    checkAndWait();
    EXPECT_EQ(headline().toStdString(), "Tool 0.2 is available.");
}

// Feed addresses of other schemes are refused by start() itself, with the same message as plain
// http.
TEST_F(FeedUpdaterTest, AFeedAddressThatIsNoWebAddressMustBeHttps) {
    for (std::string address : {"file:///srv/feed.xml", "data:,feed", "mailto:updates@example.org",
                                "ftp://127.0.0.1/feed.xml"}) {
        useFeed(address);
        updater_.reset();
        auto started = updater().start();
        ASSERT_FALSE(started) << address;
        EXPECT_EQ(started.error().description, "The update feed must be fetched over https.")
            << address;
    }
    // Covers all the addresses at once, since the server's log is kept through the loop.
    EXPECT_TRUE(server.requests().empty());
}

// Each way a feed can fail has its own message, and none ends in an offer.
TEST_F(FeedUpdaterTest, FeedsThatCannotBeRead) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string headline;
    };
    // The size case goes one byte over 1 MiB with spaces alone, and the feed's own markup adds
    // some more. The silent case ends after the 1.5 seconds that updater() sets as the feed
    // timeout.
    const std::vector<Case> cases{
        {"malformed", [&] { server.serve("/feed.xml", "feed.xml", "<rss><channel>"); },
         "The update feed could not be read: it is not well-formed XML."},
        {"too large",
         [&] { server.serve("/feed.xml", "feed.xml", feedOf(std::string((1u << 20) + 1, ' '))); },
         "The update feed is larger than 1 MiB."},
        {"missing",
         [&] {
             server.route("/feed.xml", {{"status", 404}});
         },
         "The update server answered with the error 404."},
        {"silent",
         [&] {
             server.route("/feed.xml", {{"silent", true}});
         },
         "The update server did not answer in time."},
    };
    for (const auto& c : cases) {
        c.arrange();
        updater_.reset();
        checkAndWait();
        EXPECT_EQ(headline().toStdString(), c.headline) << c.name;
        EXPECT_FALSE(window().isShowingOffer());
    }
}

// Listening once and closing again yields a port on which nothing answers, so the connection is
// refused instead of timing out.
TEST_F(FeedUpdaterTest, ADownServer) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    auto port = closed.serverPort();
    closed.close();
    useFeed("http://127.0.0.1:" + std::to_string(port) + "/feed.xml");
    checkAndWait();
    // Only the beginning is compared, because the text in the parentheses depends on the network
    // error.
    EXPECT_TRUE(headline().startsWith("The update server could not be reached ("))
        << headline().toStdString();
    // The date records checks that read a feed; storing it here would put off the next scheduled
    // check although nothing was learned.
    EXPECT_FALSE(updater().lastUpdateCheckDate()) << "no feed was read";
}

TEST_F(FeedUpdaterTest, PlainHttpToAnotherHostIsRefusedBeforeConnecting) {
    useFeed("http://192.0.2.1/feed.xml");
    auto started = updater().start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description, "The update feed must be fetched over https.");
    EXPECT_FALSE(updater().canCheckForUpdates());
    // After a failed start the check command does nothing, not even open a window.
    updater().checkForUpdates();
    EXPECT_EQ(updater().window(), nullptr);
}

// The first address is allowed, so the rule has to be applied again to the target of the redirect
// before following it.
TEST_F(FeedUpdaterTest, ARedirectToPlainHttpIsRefusedBeforeConnecting) {
    useFeed(server.url("/moved"));
    server.route("/moved", {{"redirect", "http://192.0.2.1/feed.xml"}});
    QElapsedTimer clock;
    clock.start();
    checkAndWait();
    EXPECT_EQ(headline().toStdString(), "The update feed must be fetched over https.");
    // The feed timeout is 1500 ms. An attempt to reach the unused address would last until then,
    // so a faster answer shows that none was made.
    EXPECT_LT(clock.elapsed(), 1500) << "refused, not timed out";
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/moved"});
}

TEST_F(FeedUpdaterTest, AMissingFeedOrKeyIsShownAndNothingIsFetched) {
    // The first round has a feed but a key that is not accepted. In the second the key is nullopt,
    // so useFeed() fills in the real one and only the feed is lacking.
    for (auto key : {std::optional<std::string>("bm90IGEga2V5"), std::optional<std::string>()}) {
        useFeed(key ? server.url("/feed.xml") : "", key);
        updater_.reset();
        // Unlike a forbidden address, these gaps do not stop start(); the user is told at the
        // check, in the window and without any wait.
        ASSERT_TRUE(updater().start());
        updater().checkForUpdates();
        EXPECT_TRUE(headline().startsWith(key ? "No update signing key is set for Tool"
                                              : "No update feed is set for Tool"))
            << headline().toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
}

// Walks through three moments of the schedule: a first check held back by the delegate, a tick too
// soon after it, and a check a day later that is shown.
TEST_F(FeedUpdaterTest, ScheduledChecksAskBeforeShowing) {
    offerDownload("bytes");
    ASSERT_TRUE(updater().start());
    // No check date is stored yet, so a check is due as soon as this is turned on.
    updater().setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(platform::standardUserDefaults().objectForKey("RevelaUpdateChecksAutomatically"),
              PlistValue::boolean(true));

    // Early enough although the check was already turned on: the delegate is asked once the feed
    // has arrived, and that needs the event loop, which runs in the wait below.
    delegate->showNow = false;
    ASSERT_TRUE(waitUntil([&] { return !delegate->decisions.empty(); }));
    // The question comes before the decision, and showNow = false turns it into a decision that
    // the updater does not show the update itself.
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_FALSE(delegate->asked[0].immediateFocus);
    EXPECT_FALSE(delegate->decisions[0].handle) << "held back for a quiet reminder";
    EXPECT_TRUE(updater().window() == nullptr || updater().window()->isHidden());
    EXPECT_EQ(delegate->flowEnds, 0) << "the flow waits for the check command";

    // Checked just now: the next tick fetches nothing.
    updater().runScheduledCheckIfDue();
    // Gives a wrongly started fetch the chance to run before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1u);

    // A day later the check runs again; now it is shown.
    auto dayAgo = std::chrono::system_clock::now() - 25h;
    (void)platform::standardUserDefaults().setObject(
        PlistValue::date(
            {std::chrono::duration<double>(dayAgo.time_since_epoch()).count() - 978307200}),
        "RevelaUpdateLastCheckDate");
    delegate->showNow = true;
    // The stored date is 25 hours old, past the daily interval, so this tick starts a check.
    updater().runScheduledCheckIfDue();
    ASSERT_TRUE(waitUntil([&] { return delegate->decisions.size() == 2; }));
    EXPECT_TRUE(delegate->decisions[1].handle);
    EXPECT_TRUE(window().isShowingOffer());
    EXPECT_FALSE(delegate->decisions[1].state.userInitiated);
}

// A date ahead of the clock, as after the clock was set back, must not hold checks off until it is
// reached. It is read as now, so the next check is due a day later at most.
TEST_F(FeedUpdaterTest, AFutureLastCheckDateCountsAsNow) {
    offerDownload("bytes");
    // 300 days ahead. Stored dates count seconds from the start of 2001, so the difference to the
    // Unix epoch, 978307200 seconds, is subtracted below.
    auto future = std::chrono::system_clock::now() + 24h * 300;
    (void)platform::standardUserDefaults().setObject(
        PlistValue::date(
            {std::chrono::duration<double>(future.time_since_epoch()).count() - 978307200}),
        "RevelaUpdateLastCheckDate");
    (void)platform::standardUserDefaults().setBool(true, "RevelaUpdateChecksAutomatically");
    ASSERT_TRUE(updater().start());
    updater().runScheduledCheckIfDue();
    QCoreApplication::processEvents();
    // Taken as now, the date means that a check has just been made, so none is due.
    EXPECT_TRUE(server.requests().empty());
    auto last = updater().lastUpdateCheckDate();
    ASSERT_TRUE(last);
    // The minute allows for the time that passes between reading the date and comparing it.
    EXPECT_LT(*last, std::chrono::system_clock::now() + 1min);
}

// Stored dates are doubles and can hold values that the clock's 64-bit count of nanoseconds
// cannot. Converting those would overflow, so they have to be recognised first and treated as if
// no check had been made.
TEST_F(FeedUpdaterTest, ALastCheckDateBeyondTheClocksYearsCountsAsNoCheck) {
    // Seconds from 2001, the settings file's epoch; the clock holds 1677 to 2262.
    struct Case {
        std::string name;
        double seconds;
        bool kept;
    };
    // The clock reaches about 9.22e9 seconds to either side of 1970. The value 64.7e9 lies far
    // beyond that. For 1700, -9.5e9 from 2001 is about -8.5e9 from 1970, which still fits, so that
    // date is kept.
    const std::vector<Case> cases{
        {"4052", 64.7e9, false},
        {"1000", -31.6e9, false},
        {"1e300", 1e300, false},
        {"-inf", -std::numeric_limits<double>::infinity(), false},
        {"nan", std::numeric_limits<double>::quiet_NaN(), false},
        // Within the clock, but centuries before now.
        {"1700", -9.5e9, true},
    };
    offerDownload("bytes");
    // The delegate holds each offer back, so no window opens during the loop.
    delegate->showNow = false;
    for (const auto& c : cases) {
        (void)platform::standardUserDefaults().setObject(PlistValue::date({c.seconds}),
                                                         "RevelaUpdateLastCheckDate");
        // The stored date must be in place before the new updater reads it.
        updater_.reset();
        EXPECT_EQ(updater().lastUpdateCheckDate().has_value(), c.kept) << c.name;
        // A check is due.
        auto before = server.requests().size();
        ASSERT_TRUE(updater().start());
        // Turning the setting on may start the check by itself, as may the call after it. The
        // requests were counted before either, so the wait holds whichever one does.
        updater().setAutomaticallyChecksForUpdates(true);
        updater().runScheduledCheckIfDue();
        EXPECT_TRUE(waitUntil([&] { return server.requests().size() > before; })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return updater().canCheckForUpdates(); })) << c.name;
        auto last = updater().lastUpdateCheckDate();
        ASSERT_TRUE(last) << c.name;
        // The finished check replaced the odd date with a current one, whether or not it had been
        // kept.
        EXPECT_GT(*last, std::chrono::system_clock::now() - 1min) << c.name;
    }
}

// A string is no boolean and an integer is no date. Neither is converted: the setting reads as off
// and the date as missing.
TEST_F(FeedUpdaterTest, IllTypedSettingsCountAsAbsent) {
    auto& defaults = platform::standardUserDefaults();
    (void)defaults.setObject(PlistValue::string("yes"), "RevelaUpdateChecksAutomatically");
    (void)defaults.setObject(PlistValue::integer(5), "RevelaUpdateLastCheckDate");
    EXPECT_FALSE(updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(updater().lastUpdateCheckDate());
}

// The delegate must hear when the user turns to an offer and when the flow ends, since a quiet
// reminder depends on both.
TEST_F(FeedUpdaterTest, TurningToTheOfferAndClosingAreTold) {
    offerDownload("bytes");
    checkAndWait();
    QEvent activate(QEvent::WindowActivate);
    // sendEvent() delivers the activation at once and without a window manager, so the delegate's
    // record can be checked on the next line.
    QCoreApplication::sendEvent(&window(), &activate);
    ASSERT_EQ(delegate->attention.size(), 1u);
    EXPECT_EQ(delegate->attention[0].displayVersionString, "0.2");
    // Putting the offer off hides the window and ends the flow exactly once, without any download.
    window().laterButton()->click();
    EXPECT_EQ(delegate->flowEnds, 1);
    EXPECT_TRUE(window().isHidden());
}

} // namespace
