#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/main_queue.h"
#include "platform/network/software_update.h"
#include "platform/network/update_feed.h"
#include "platform/text/url.h"

class QNetworkReply;

namespace platform::linux_desktop {

class UpdateWindow;

struct FeedUpdaterOptions {
    // Where verified downloads are saved; the desktop's download folder.
    std::function<std::filesystem::path()> downloadFolder;
    // Where a download is written until its length and signature check out; a folder of the
    // program's own cache.
    std::function<std::filesystem::path()> partialDownloadFolder;
    // How links of the notes open, and how a saved download is shown.
    std::function<void(const Url&)> openURL;
    std::function<void(const Url&)> reveal;
    std::chrono::milliseconds feedTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds downloadIdleTimeout{std::chrono::seconds(30)};
    // A whole download may take the base time and a second more for every so many bytes.
    std::chrono::milliseconds downloadDeadlineBase{std::chrono::minutes(2)};
    std::uint64_t downloadBytesPerSecond = 16u << 10;
    std::chrono::milliseconds scheduleInterval{std::chrono::hours(1)};
    std::chrono::seconds checkInterval{std::chrono::hours(24)};
    std::size_t maximumFeedSize = update_feed::maximumFeedSize;
    std::uint64_t maximumDownloadSize = 256u << 20;
    // Redirects followed for one request.
    int maximumRedirects = 10;
    // Tests only: plain http to a loopback address counts as https, for their loopback server.
    bool allowLoopbackHttp = false;
};

// Whether an update may be fetched from the URL: https to a host, or, when the tests allow it,
// http to a loopback address.
bool isAllowedUpdateURL(const QUrl& url, bool allowLoopbackHttp);
// The feed's address from the information key; none when it is missing or no address (see
// updateFeedURL).
std::optional<QUrl> feedURL();
// A single file name for a download named by a URL's last path component.
std::string safeDownloadName(std::string_view component);
// How long a download of the length may take in all.
std::chrono::milliseconds downloadDeadline(const FeedUpdaterOptions& options, std::uint64_t length);

// The updater of our own small framework. It reads the signed feed over QtNetwork on the main
// loop, offers the newest update in its "Software Update" window, and saves a verified download
// in the download folder for the package manager or the user to install: nothing downloaded is
// run, opened or unpacked. Main thread only.
class FeedUpdater : public Updater {
public:
    FeedUpdater(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                std::weak_ptr<UpdatePresentationDelegate> presentationDelegate,
                FeedUpdaterOptions options);
    ~FeedUpdater() override;

    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool canCheckForUpdates() const override { return canCheck_; }
    std::optional<WallTime> lastUpdateCheckDate() const override;
    std::expected<void, Failure> start() override;
    void checkForUpdates() override;

    // For tests.
    UpdateWindow* window() const { return window_.get(); }
    void runScheduledCheckIfDue() { scheduledTick(); }

private:
    struct Download;

    void scheduleChecks();
    void scheduledTick();
    void check(bool userInitiated);
    void feedFinished();
    void offer(const update_feed::Item& item, bool userInitiated);
    void showOffer(const update_feed::Item& item);
    void startDownload();
    void downloadReadyRead();
    void downloadFinished();
    void finishDownload();
    void fail(const Failure& failure);
    void cancel();
    void windowClosed();
    void setCanCheck(bool value);
    void recordCheck();
    UpdateWindow& ensureWindow();
    QNetworkReply* get(const QUrl& url, int redirects);
    void fetchFeed(const QUrl& url, int redirects);
    void fetchDownload(const QUrl& url, int redirects);
    // The redirect the finished reply asks for: its target, or the failure when it may not be
    // followed; none when the reply is no redirect.
    std::optional<std::expected<QUrl, Failure>> redirect(QNetworkReply& reply,
                                                         const Failure& insecure) const;
    std::optional<Failure> configurationFailure() const;
    Failure feedTooLarge() const;

    std::weak_ptr<UpdaterDelegate> updaterDelegate_;
    std::weak_ptr<UpdatePresentationDelegate> presentationDelegate_;
    FeedUpdaterOptions options_;
    QNetworkAccessManager network_;
    std::unique_ptr<UpdateWindow> window_;
    std::unique_ptr<Timer> schedule_;
    QTimer feedTimer_;
    QTimer idleTimer_;
    QPointer<QNetworkReply> feedReply_;
    QByteArray feedBytes_;
    std::optional<Failure> feedFailure_;
    bool userInitiated_ = false;
    bool started_ = false;
    bool canCheck_ = false;
    bool flowOpen_ = false;
    std::optional<update_feed::Item> offer_;
    std::unique_ptr<Download> download_;
};

// The framework as a system facility: each controller owns one FeedUpdater.
class FeedSoftwareUpdate : public SoftwareUpdate {
public:
    explicit FeedSoftwareUpdate(FeedUpdaterOptions options) : options_(std::move(options)) {}
    std::unique_ptr<UpdaterController>
    makeUpdaterController(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                          std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) override;

private:
    FeedUpdaterOptions options_;
};

} // namespace platform::linux_desktop
