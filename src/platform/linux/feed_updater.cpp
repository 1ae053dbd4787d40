/*
 * Checks an update feed, offers the best newer version in a window and, on request, downloads it
 * and verifies its signature before it reaches the download folder; it installs nothing. A check
 * runs through check, fetchFeed and feedFinished to offer, a download through startDownload,
 * fetchDownload and downloadFinished to finishDownload. Either one follows a redirect by sending a
 * new request. Failures end in fail, which also drops a running download. canCheck_ is false while
 * a check or download runs, and flowOpen_ is true from the moment the user is shown something
 * until the window closes.
 */
#include "platform/linux/feed_updater.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/download_files.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/qt_update_window.h"
#include "platform/log.h"
#include "platform/network/update_errors.h"
#include "platform/network/update_signature.h"
#include "platform/plist/property_list.h"
#include "platform/text/base64.h"
#include "platform/text/path_text.h"

namespace platform::linux_desktop {

namespace {

constexpr std::string_view automaticKey = "RevelaUpdateChecksAutomatically";
constexpr std::string_view lastCheckKey = "RevelaUpdateLastCheckDate";
// Seconds from 1970 to 2001, the property-list epoch.
constexpr double referenceDateOffset = 978307200;

std::optional<std::string> infoText(std::string_view key) {
    auto value = mainBundle().objectForInfoDictionaryKey(key);
    if (value && value->asString())
        return *value->asString();
    return std::nullopt;
}

std::string applicationName() {
    for (auto key : {"CFBundleDisplayName", "CFBundleName"})
        if (auto name = infoText(key); name && !name->empty())
            return *name;
    return "This program";
}

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Property-list dates count from 2001, so 0 becomes 978307200 Unix seconds; toPlistDate subtracts
// the same offset, and 978307260 becomes 60.
std::optional<WallTime> fromPlistDate(const PlistValue::Date& date) {
    return wallTimeFromUnixSeconds(date.sinceReferenceDate + referenceDateOffset);
}

PlistValue::Date toPlistDate(WallTime time) {
    auto seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    return PlistValue::Date{seconds - referenceDateOffset};
}

// A key that is missing, does not decode or has the wrong length counts as no key at all, which
// configurationFailure reports before a request is sent.
std::optional<std::vector<std::uint8_t>> signingKey() {
    auto text = infoText(updateSigningKeyKey);
    if (!text)
        return std::nullopt;
    auto key = base64::decode(*text);
    if (!key || key->size() != update_signature::publicKeySize)
        return std::nullopt;
    return key;
}

Failure insecureFeed() {
    return updateFailure(update_error::insecureFeed, "The update feed must be fetched over https.");
}

Failure insecureDownload() {
    return updateFailure(update_error::download, "The update must be downloaded over https.");
}

// The number of redirects followed so far travels on the reply itself, so redirect() can compare
// it with the maximum without a counter in the updater.
constexpr const char* redirectsProperty = "revelaRedirects";

// The status is looked at first, because Qt also sets an error for answers such as 404, and the
// server's own answer says more. An aborted reply is worded as a time-out, so callers that abort
// for another reason record their failure beforehand.
Failure networkFailure(QNetworkReply& reply) {
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return updateFailure(update_error::network, "The update server answered with the error " +
                                                        std::to_string(status.toInt()) + ".");
    if (reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError)
        return updateFailure(update_error::network, "The update server did not answer in time.");
    return updateFailure(update_error::network, "The update server could not be reached (" +
                                                    reply.errorString().toStdString() + ").");
}

// "1 MiB", "256 MiB", "100 bytes".
std::string sizeText(std::uint64_t bytes) {
    // Shortens whole mebibytes and rounds nothing: 1572864, which is one and a half, stays
    // "1572864 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// "1 second", "90 seconds", "5 minutes".
std::string durationText(std::chrono::milliseconds duration) {
    // Rounds up, so a limit is not stated as shorter than it is: 1500 ms gives "2 seconds", 0
    // gives "1 second", and 121 seconds give (121 + 59) / 60 = "3 minutes".
    auto seconds =
        std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(duration).count());
    if (seconds < 120)
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    return std::to_string((seconds + 59) / 60) + " minutes";
}

} // namespace

bool isAllowedUpdateURL(const QUrl& url, bool allowLoopbackHttp) {
    auto scheme = url.scheme().toLower();
    if (scheme == "https")
        return !url.host().isEmpty();
    if (scheme != "http" || !allowLoopbackHttp)
        return false;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

std::optional<QUrl> feedURL() {
    auto text = infoText(updateFeedURLKey);
    auto address = text ? updateFeedURL(*text) : std::nullopt;
    if (!address)
        return std::nullopt;
    // Strict mode rejects a malformed address where Qt's tolerant mode would try to repair it.
    QUrl url(qText(address->string()), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Turns a name from the feed's URL into a single visible file name. Slashes and control characters
// become dashes and leading dots go, so "../a" turns into "..-a" and then "-a". A name of nothing
// but dots ends up empty and becomes "update".
std::string safeDownloadName(std::string_view component) {
    std::string name;
    for (char c : component) {
        // Compared as unsigned, since bytes of UTF-8 characters from 0x80 up would be negative in
        // a signed char and pass for control characters.
        auto byte = static_cast<unsigned char>(c);
        name.push_back(c == '/' || byte < 0x20 || byte == 0x7f ? '-' : c);
    }
    while (!name.empty() && name.front() == '.')
        name.erase(name.begin());
    // Room for the partial-download suffix and a number within the usual 255-byte limit, cut
    // before a UTF-8 character's first byte, never inside the character (which has at most
    // three bytes after its first).
    constexpr std::size_t longest = 200;
    if (name.size() > longest) {
        // With a three-byte character at positions 198 to 200, bytes 200 and 199 are continuation
        // bytes, so the cut moves back to 198 and the whole character is dropped.
        std::size_t cut = longest;
        while (cut > longest - 3 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            --cut;
        name.resize(cut);
    }
    if (name.empty())
        name = "update";
    return name;
}

// The base plus the time the length takes at the slowest accepted rate: 2500 bytes at 1000 a
// second add 2 s and 500 ms. A rate of 0 counts as 1, which avoids a division by zero, and
// dividing first avoids multiplying the whole length by 1000.
std::chrono::milliseconds downloadDeadline(const FeedUpdaterOptions& options,
                                           std::uint64_t length) {
    auto rate = std::max<std::uint64_t>(1, options.downloadBytesPerSecond);
    return options.downloadDeadlineBase +
           std::chrono::seconds(static_cast<std::int64_t>(length / rate)) +
           std::chrono::milliseconds(static_cast<std::int64_t>(length % rate * 1000 / rate));
}

// One download into a new file of the program's cache, moved into the download folder once it
// checks out.
struct FeedUpdater::Download {
    // Becomes null by itself when Qt deletes the reply, which is why the download's slots test it
    // as well as download_.
    QPointer<QNetworkReply> reply;
    QTimer deadline;
    int fd = -1;
    std::filesystem::path folder;
    std::string name;
    // Set only once this download has created the file, so discard() cannot delete a partial file
    // that belongs to something else.
    std::string partialPath;
    std::uint64_t expected = 0;
    std::uint64_t received = 0;

    ~Download() { discard(); }
    // Ends the download at whatever stage it is: the request stops, and the partial file is closed
    // and deleted. The reply is disconnected before the abort, because abort emits finished at
    // once and would enter downloadFinished. It is deleted later and not here, since this can run
    // inside one of the reply's own signals.
    void discard() {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (!partialPath.empty())
            unlink(partialPath.c_str());
        partialPath.clear();
    }
};

FeedUpdater::FeedUpdater(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                         std::weak_ptr<UpdatePresentationDelegate> presentationDelegate,
                         FeedUpdaterOptions options)
    : updaterDelegate_(std::move(updaterDelegate)),
      presentationDelegate_(std::move(presentationDelegate)), options_(std::move(options)) {
    // Redirects are followed by hand (see redirect): each target is checked before it is
    // fetched, and Qt's own following of checked redirects loses its way after a few.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    feedTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    // The failure is stored before the abort, because abort emits finished at once and
    // feedFinished then reads feedFailure_. The order is the same wherever a feed request is given
    // up with a message.
    QObject::connect(&feedTimer_, &QTimer::timeout, &network_, [this] {
        if (feedReply_) {
            feedFailure_ =
                updateFailure(update_error::network, "The update server did not answer in time.");
            feedReply_->abort();
        }
    });
    // Runs out only when nothing arrives for the whole interval, since downloadReadyRead starts it
    // again with each piece. The deadline in Download limits the total time, so a server that
    // trickles bytes is stopped too.
    QObject::connect(&idleTimer_, &QTimer::timeout, &network_, [this] {
        if (download_)
            fail(updateFailure(update_error::download,
                               "The download stopped: the update server sent nothing for " +
                                   durationText(options_.downloadIdleTimeout) + "."));
    });
}

// The feed's reply is disconnected first, so that its abort does not call feedFinished on an
// updater that is being destroyed.
FeedUpdater::~FeedUpdater() {
    download_.reset();
    if (feedReply_) {
        feedReply_->disconnect();
        feedReply_->abort();
    }
}

// A setting that is missing or not a boolean counts as off.
bool FeedUpdater::automaticallyChecksForUpdates() const {
    auto value = standardUserDefaults().objectForKey(automaticKey);
    return value && value->asBoolean() && *value->asBoolean();
}

// The schedule and the observers follow only after the setting was stored; if storing fails,
// nothing changes.
void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    if (automaticallyChecksForUpdates() == value)
        return;
    if (!standardUserDefaults().setBool(value, automaticKey))
        return;
    scheduleChecks();
    didChange(Property::automaticallyChecksForUpdates);
}

std::optional<WallTime> FeedUpdater::lastUpdateCheckDate() const {
    auto value = standardUserDefaults().objectForKey(lastCheckKey);
    if (!value || !value->asDate())
        return std::nullopt;
    return fromPlistDate(*value->asDate());
}

// Fails only for a feed address that is not allowed. A missing feed or key does not stop the
// start; the user hears of it on checking. Starting again succeeds and does nothing.
std::expected<void, Failure> FeedUpdater::start() {
    if (started_)
        return {};
    if (auto url = feedURL(); url && !isAllowedUpdateURL(*url, options_.allowLoopbackHttp))
        return std::unexpected(insecureFeed());
    started_ = true;
    setCanCheck(true);
    scheduleChecks();
    return {};
}

// Brings the timer in line with the setting, and can be called repeatedly: a running timer keeps
// its rhythm, and switching checks off drops it.
void FeedUpdater::scheduleChecks() {
    if (!started_ || !automaticallyChecksForUpdates()) {
        schedule_.reset();
        return;
    }
    if (schedule_)
        return;
    schedule_ =
        mainQueue().startTimer(options_.scheduleInterval, true, [this] { scheduledTick(); });
    // The first look comes soon after launch, not an interval later.
    QTimer::singleShot(0, &network_, [this] { scheduledTick(); });
}

// Starts a check when one is due and nothing is under way or on show. It is due once a full
// interval has passed: with the last check at 100 s and an interval of 60 s, the tick at 159 s
// does nothing and the one at 160 s checks. Without a stored date it is due at once.
void FeedUpdater::scheduledTick() {
    if (!started_ || !automaticallyChecksForUpdates() || !canCheck_ || flowOpen_)
        return;
    auto now = wallNow();
    auto last = lastUpdateCheckDate();
    if (last && *last > now) {
        // A date after now (the clock was set back) counts as now.
        (void)standardUserDefaults().setObject(PlistValue::date(toPlistDate(now)), lastCheckKey);
        last = now;
    }
    // Not now - last, which leaves the clock's range for a date centuries back.
    if (last && *last > now - options_.checkInterval)
        return;
    // A scheduled check passes over a missing feed or key in silence; check() would open a window
    // about it.
    if (configurationFailure())
        return;
    check(false);
}

Failure FeedUpdater::feedTooLarge() const {
    return updateFailure(update_error::feedUnreadable, "The update feed is larger than " +
                                                           sizeText(options_.maximumFeedSize) +
                                                           ".");
}

// Whether a check makes sense at all. The key is asked for before anything is fetched, because
// without it every download would end as unverified.
std::optional<Failure> FeedUpdater::configurationFailure() const {
    if (!feedURL())
        return updateFailure(update_error::configuration,
                             "No update feed is set for " + applicationName() +
                                 ", so there is nothing to check against.");
    if (!signingKey())
        return updateFailure(update_error::configuration, "No update signing key is set for " +
                                                              applicationName() +
                                                              ", so no update could be verified.");
    return std::nullopt;
}

void FeedUpdater::checkForUpdates() {
    if (!started_)
        return;
    if (!canCheck_) {
        // A check or download is under way: its window comes forward.
        ensureWindow().present();
        return;
    }
    check(true);
}

// Makes the window at its first use and keeps it for later messages. The handlers hold this, which
// works because the updater owns the window.
UpdateWindow& FeedUpdater::ensureWindow() {
    if (!window_) {
        UpdateWindow::Handlers handlers;
        handlers.download = [this] { startDownload(); };
        handlers.cancel = [this] { cancel(); };
        handlers.closed = [this] { windowClosed(); };
        handlers.offerGotAttention = [this] {
            if (offer_)
                if (auto delegate = presentationDelegate_.lock())
                    delegate->updateGotAttention(UpdateItem{offer_->shortVersion, offer_->version});
        };
        handlers.openLink = [this](const QUrl& url) {
            // Links other than http and https are dropped, so a link in the window cannot start a
            // handler for some other scheme.
            if (auto parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
                parsed && options_.openURL && (url.scheme() == "https" || url.scheme() == "http"))
                options_.openURL(*parsed);
        };
        window_ = std::make_unique<UpdateWindow>(std::move(handlers));
    }
    return *window_;
}

// Observers hear of real changes only, so callers may set the value they need without looking at
// the current one.
void FeedUpdater::setCanCheck(bool value) {
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    didChange(Property::canCheckForUpdates);
}

// Called once a feed has arrived whole, even if it then turns out unreadable, so the schedule
// waits a full interval after it. A network failure leaves the date alone, and a later tick tries
// again.
void FeedUpdater::recordCheck() {
    (void)standardUserDefaults().setObject(PlistValue::date(toPlistDate(wallNow())), lastCheckKey);
    didChange(Property::lastUpdateCheckDate);
}

QNetworkReply* FeedUpdater::get(const QUrl& url, int redirects) {
    QNetworkRequest request(url);
    // Limits count the bytes as they are sent: no compression.
    request.setRawHeader("Accept-Encoding", "identity");
    // Asks for the server's current answer and not a cached one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    auto* reply = network_.get(request);
    reply->setProperty(redirectsProperty, redirects);
    return reply;
}

// Has three outcomes. None means the reply is no redirect, or names no target, and is to be judged
// by its status; a failure means the target is refused; a URL is to be fetched next with the count
// raised by one.
std::optional<std::expected<QUrl, Failure>> FeedUpdater::redirect(QNetworkReply& reply,
                                                                  const Failure& insecure) const {
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return std::nullopt;
    auto location = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty())
        return std::nullopt;
    // Refused before any connection to the target is made.
    auto target = reply.url().resolved(location);
    if (!target.isValid() || !isAllowedUpdateURL(target, options_.allowLoopbackHttp))
        return std::unexpected(insecure);
    // With a maximum of 3, the first reply carries 0 and the followed ones 1, 2 and 3; the reply
    // that carries 3 may not redirect again.
    if (reply.property(redirectsProperty).toInt() >= options_.maximumRedirects)
        return std::unexpected(
            updateFailure(update_error::network, "The update server redirected too often."));
    return target;
}

// Begins a check with the state of the previous one cleared. A configuration failure is shown in
// the window without any request, and flowOpen_ is set so that closing the window ends this flow
// like any other. A scheduled check opens no window until there is something to offer.
void FeedUpdater::check(bool userInitiated) {
    if (auto failure = configurationFailure()) {
        userInitiated_ = true;
        flowOpen_ = true;
        ensureWindow().showMessage(qText(failure->description), {});
        window_->present();
        return;
    }
    userInitiated_ = userInitiated;
    feedBytes_.clear();
    feedFailure_.reset();
    offer_.reset();
    setCanCheck(false);
    if (userInitiated) {
        flowOpen_ = true;
        ensureWindow().showChecking();
        window_->present();
    }
    // feedURL() has a value here, because configurationFailure has just found one.
    fetchFeed(*feedURL(), 0);
    // One time limit for the feed and its redirects.
    feedTimer_.start(options_.feedTimeout);
}

// Sends one request for the feed, the first or a redirect's. Bytes gathered so far are dropped,
// and the body of any answer but 200 is not collected. The size is tested as pieces arrive, so a
// feed that is too large is cut off and not read to its end.
void FeedUpdater::fetchFeed(const QUrl& url, int redirects) {
    feedBytes_.clear();
    feedReply_ = get(url, redirects);
    QObject::connect(feedReply_, &QNetworkReply::readyRead, &network_, [this] {
        if (!feedReply_ ||
            feedReply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        feedBytes_ += feedReply_->readAll();
        if (static_cast<std::size_t>(feedBytes_.size()) > options_.maximumFeedSize) {
            feedFailure_ = feedTooLarge();
            feedReply_->abort();
        }
    });
    QObject::connect(feedReply_, &QNetworkReply::finished, &network_, [this] { feedFinished(); });
}

void FeedUpdater::feedFinished() {
    QPointer<QNetworkReply> reply = feedReply_;
    // Cleared before anything else, so that cancel and windowClosed no longer find a finished
    // reply and fetchFeed can put the next one in its place.
    feedReply_ = nullptr;
    if (!reply) {
        feedTimer_.stop();
        return;
    }
    reply->deleteLater();
    std::optional<Failure> failure = feedFailure_;
    // A failure that is already recorded, such as a time-out or a cancel, wins over a redirect, so
    // a check that was given up sends no further request. The timer keeps running over a redirect.
    if (auto next = failure ? std::nullopt : redirect(*reply, insecureFeed())) {
        if (*next) {
            fetchFeed(**next, reply->property(redirectsProperty).toInt() + 1);
            return;
        }
        failure = next->error();
    }
    feedTimer_.stop();
    auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A recorded failure is kept, since networkFailure would word its abort as a time-out.
    if (!failure && (reply->error() != QNetworkReply::NoError || status != 200))
        failure = networkFailure(*reply);
    if (!failure) {
        // Takes the bytes that no readyRead has delivered yet, so the size has to be tested once
        // more.
        feedBytes_ += reply->readAll();
        if (static_cast<std::size_t>(feedBytes_.size()) > options_.maximumFeedSize)
            failure = feedTooLarge();
    }
    if (failure) {
        // Set here because fail() gives it back only for a download.
        setCanCheck(true);
        fail(*failure);
        return;
    }
    auto items = update_feed::parse(std::string_view(feedBytes_.constData(), feedBytes_.size()));
    // The check happened once the feed was read: the date comes before can-check.
    recordCheck();
    setCanCheck(true);
    if (!items) {
        fail(items.error());
        return;
    }
    std::set<std::string> channels;
    if (auto delegate = updaterDelegate_.lock())
        channels = delegate->allowedUpdateChannels();
    auto current = infoText("CFBundleVersion").value_or("0");
    auto best = update_feed::bestUpdate(*items, current, channels);
    if (!best) {
        // Only a user who asked is told that there is nothing newer; a scheduled check ends
        // without a word.
        if (userInitiated_) {
            auto shown = infoText("CFBundleShortVersionString").value_or(current);
            ensureWindow().showMessage(
                qText(applicationName() + " " + shown + " is the newest version."),
                "There is no newer version to download.");
        }
        return;
    }
    offer(*best, userInitiated_);
}

// Shows the update, or leaves it to the delegate when the check was scheduled, the delegate
// supports quiet reminders and it declines to show the update now. In that case offer_ and
// flowOpen_ stay as they were, so the user's next check fetches the feed anew. Without a delegate
// the update is shown at once.
void FeedUpdater::offer(const update_feed::Item& item, bool userInitiated) {
    UpdateItem update{item.shortVersion, item.version};
    auto delegate = presentationDelegate_.lock();
    UpdateState state{userInitiated};
    if (!userInitiated && delegate && delegate->supportsQuietReminders() &&
        !delegate->shouldShowScheduledUpdateNow(update, false)) {
        // Held back: the delegate reminds the user, and the check command shows it.
        delegate->willShowUpdate(false, update, state);
        return;
    }
    if (delegate)
        delegate->willShowUpdate(true, update, state);
    flowOpen_ = true;
    showOffer(item);
}

// Also the way back from a cancelled download, so it sets everything the window shows and keeps
// the item for startDownload.
void FeedUpdater::showOffer(const update_feed::Item& item) {
    offer_ = item;
    auto current = infoText("CFBundleShortVersionString").value_or("");
    auto headline = applicationName() + " " + item.shortVersion + " is available.";
    auto versions =
        current.empty() ? std::string("You can download it now.") : "You have " + current + ".";
    auto& window = ensureWindow();
    window.showOffer(qText(headline), qText(versions), qText(item.notes));
    window.present();
}

// Does nothing without an offer or while a download runs. The address and the stated size are
// tested before any file or request exists. download_ is set only when all is ready; until then a
// failure leaves it empty, and the local object cleans up after itself.
void FeedUpdater::startDownload() {
    if (!offer_ || download_)
        return;
    const auto item = *offer_;
    QUrl url(qText(item.enclosure.url), QUrl::StrictMode);
    if (!url.isValid() || !isAllowedUpdateURL(url, options_.allowLoopbackHttp)) {
        fail(insecureDownload());
        return;
    }
    // Tests the length that the feed states. That is enough to limit the download, because later
    // steps hold the received bytes to this same length.
    if (item.enclosure.length > options_.maximumDownloadSize) {
        fail(updateFailure(update_error::download, "The update is larger than " +
                                                       sizeText(options_.maximumDownloadSize) +
                                                       ", so it was not downloaded."));
        return;
    }
    auto download = std::make_unique<Download>();
    download->folder =
        options_.downloadFolder
            ? options_.downloadFolder()
            : std::filesystem::path(
                  QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString());
    // The path is decoded before its last component is taken, so an escaped slash separates like a
    // plain one. If decoding fails, Qt's own form of the path is used.
    download->name = safeDownloadName(path::lastPathComponent(
        path::removingPercentEncoding(url.path(QUrl::FullyEncoded).toStdString())
            .value_or(url.path().toStdString())));
    download->expected = item.enclosure.length;
    auto partialFolder = options_.partialDownloadFolder ? options_.partialDownloadFolder()
                                                        : cacheFolder() / "downloads";
    // Errors are left to the steps that need the folders: opening the partial file, or moving it,
    // reports them with a message.
    std::error_code ignored;
    std::filesystem::create_directories(download->folder, ignored);
    std::filesystem::create_directories(partialFolder, ignored);
    // Only one download runs at a time: what is there was left by a run that ended in the middle.
    removeStalePartials(partialFolder);
    // O_EXCL refuses a name that exists, so the loop goes from "tool.zip.part" to
    // "tool.zip-2.part" and on, up to 100 names. Any error but a taken name ends it, since another
    // name would not help.
    for (int attempt = 1; attempt <= 100 && download->fd < 0; ++attempt) {
        auto partial =
            partialFolder /
            (download->name + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".part");
        // Read and write: the signature is checked over the same open file.
        download->fd = open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (download->fd >= 0)
            download->partialPath = partial;
        else if (errno != EEXIST)
            break;
    }
    if (download->fd < 0) {
        fail(updateFailure(update_error::saving, "The download could not be saved in " +
                                                     partialFolder.string() + " (" +
                                                     std::strerror(errno) + ")."));
        return;
    }
    // The limit covers the whole download with its redirects, because the timer belongs to
    // Download and not to a single request.
    auto deadline = downloadDeadline(options_, item.enclosure.length);
    download->deadline.setSingleShot(true);
    QObject::connect(&download->deadline, &QTimer::timeout, &network_, [this, deadline] {
        fail(updateFailure(update_error::download, "The download stopped: it took longer than " +
                                                       durationText(deadline) + "."));
    });
    // QTimer counts milliseconds in an int.
    download->deadline.start(std::min<std::chrono::milliseconds>(
        deadline, std::chrono::milliseconds(std::numeric_limits<int>::max())));
    download_ = std::move(download);
    setCanCheck(false);
    ensureWindow().showDownloading(0, static_cast<qint64>(item.enclosure.length));
    fetchDownload(url, 0);
}

// Needs download_ to be set. A redirect comes here again with the same partial file, which is
// still empty because bodies are written for status 200 only. The idle time starts afresh with
// each request.
void FeedUpdater::fetchDownload(const QUrl& url, int redirects) {
    auto* reply = get(url, redirects);
    download_->reply = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &network_, [this] {
        if (!download_ || !download_->reply)
            return;
        auto& reply = *download_->reply;
        auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200)
            return;
        // A wrong length is caught from the headers, before the body is fetched. A server may
        // leave the header out; the count of received bytes then decides.
        auto length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() != download_->expected)
            fail(updateFailure(update_error::download,
                               "The download's length is not the one the update feed gives."));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &network_, [this] { downloadReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, &network_, [this] { downloadFinished(); });
    idleTimer_.start(options_.downloadIdleTimeout);
}

// Writes what has arrived. It runs for each readyRead and once more from downloadFinished for the
// rest. It can end in fail(), which destroys download_, so a caller has to look at download_ again
// afterwards.
void FeedUpdater::downloadReadyRead() {
    if (!download_ || !download_->reply)
        return;
    auto status = download_->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return;
    idleTimer_.start(options_.downloadIdleTimeout);
    auto bytes = download_->reply->readAll();
    download_->received += static_cast<std::uint64_t>(bytes.size());
    // Tested before the write, so the partial file does not grow past the length the feed gives:
    // with 100 expected and 90 received, a piece of 20 makes 110 and is refused unwritten.
    if (download_->received > download_->expected) {
        fail(updateFailure(update_error::download,
                           "The download is larger than the update feed says."));
        return;
    }
    if (!writeAll(download_->fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        fail(updateFailure(update_error::saving, "The download could not be saved (" +
                                                     std::string(std::strerror(errno)) + ")."));
        return;
    }
    if (window_)
        window_->showDownloading(static_cast<qint64>(download_->received),
                                 static_cast<qint64>(download_->expected));
}

void FeedUpdater::downloadFinished() {
    idleTimer_.stop();
    if (!download_ || !download_->reply)
        return;
    auto& reply = *download_->reply;
    // Comes before the status test, which would report a redirect as an error of the server.
    if (auto next = redirect(reply, insecureDownload())) {
        if (!*next) {
            fail(next->error());
            return;
        }
        // Read before the reply is handed over for deletion; fetchDownload then puts the new reply
        // in its place.
        auto redirects = reply.property(redirectsProperty).toInt() + 1;
        reply.deleteLater();
        fetchDownload(**next, redirects);
        return;
    }
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status != 200) {
        fail(networkFailure(reply));
        return;
    }
    downloadReadyRead();
    // Writing the rest may have failed and dropped the download, with the failure already shown.
    if (!download_)
        return;
    // More bytes than expected were refused on arrival, so a difference here means too few.
    if (download_->received != download_->expected) {
        fail(updateFailure(update_error::download,
                           "The download is shorter than the update feed says."));
        return;
    }
    finishDownload();
}

// Verifies first, then syncs and opens up the mode, and moves the file last, so a file that fails
// verification does not reach the download folder. Every failure goes through fail(), which
// deletes the partial file.
void FeedUpdater::finishDownload() {
    auto key = signingKey();
    // The signature is checked through the descriptor that the bytes were written to, and the same
    // descriptor serves the move. If the key is gone by now, the download counts as not verified.
    auto verified =
        key ? update_signature::verifyFile(download_->fd, offer_->enclosure.signature, *key)
            : std::expected<bool, Failure>(false);
    if (!verified || !*verified) {
        fail(updateFailure(update_error::signature,
                           "The download's signature does not match the update's signing key, "
                           "so it was deleted."));
        return;
    }
    // The partial file was created as 0600; others may read it only now that it is verified.
    if (fsync(download_->fd) != 0 || fchmod(download_->fd, 0644) != 0) {
        fail(updateFailure(update_error::saving, "The download could not be saved (" +
                                                     std::string(std::strerror(errno)) + ")."));
        return;
    }
    // A taken name gets a number before the extension: "tool.zip", then "tool 2.zip" and "tool
    // 3.zip"; without an extension, "tool 2".
    auto stem = path::deletingPathExtension(download_->name);
    auto extension = path::pathExtension(download_->name);
    auto saved = moveIntoFolder(
        download_->fd, download_->partialPath, download_->folder,
        [&](int n) {
            return n == 1 ? download_->name
                          : stem + " " + std::to_string(n) +
                                (extension.empty() ? "" : "." + extension);
        },
        1000);
    if (!saved) {
        fail(updateFailure(update_error::saving, "The download could not be saved in " +
                                                     download_->folder.string() + " (" +
                                                     std::strerror(saved.error()) + ")."));
        return;
    }
    // The file has left this path, so the cleanup in reset() must not delete whatever may be there
    // by then.
    download_->partialPath.clear();
    download_.reset();
    // The download is gone before this, so observers who react to the change find the updater
    // idle.
    setCanCheck(true);
    ensureWindow().showMessage(
        qText(applicationName() + " " + offer_->shortVersion + " was downloaded and verified."),
        qText("It is saved as " + saved->string() +
              ". Nothing was installed: install it with the package manager, or by hand."));
    if (options_.reveal)
        options_.reveal(Url::fileURLWithPath(saved->string()));
}

// The common end of failed checks and downloads. It remembers whether a download was running
// before dropping it, because only then is can-check still to be given back; feedFinished has done
// so for a check. A scheduled check with no flow open leaves a log line, and all else is shown in
// the window.
void FeedUpdater::fail(const Failure& failure) {
    bool downloading = download_ != nullptr;
    download_.reset();
    idleTimer_.stop();
    if (downloading)
        setCanCheck(true);
    if (!userInitiated_ && !flowOpen_) {
        log("Software update: " + failure.description);
        return;
    }
    ensureWindow().showMessage(qText(failure.description), {});
    window_->present();
}

// Cancelling a check goes through the abort: feedFinished runs inside it, finds the stored failure
// and shows it. Cancelling a download deletes the partial file and returns to the offer, so the
// user can start again.
void FeedUpdater::cancel() {
    if (feedReply_) {
        feedFailure_ = updateFailure(update_error::cancelled, "The update check was cancelled.");
        feedReply_->abort();
    }
    if (download_) {
        download_.reset();
        idleTimer_.stop();
        setCanCheck(true);
        if (offer_)
            showOffer(*offer_);
    }
}

// Drops whatever is under way without a message. The reply is disconnected before the abort,
// because feedFinished would otherwise report a failure and bring the window back; so its other
// work, stopping the timer and clearing feedReply_, is done here.
void FeedUpdater::windowClosed() {
    if (feedReply_) {
        feedReply_->disconnect();
        feedReply_->abort();
        feedReply_->deleteLater();
        feedReply_ = nullptr;
        feedTimer_.stop();
    }
    download_.reset();
    idleTimer_.stop();
    offer_.reset();
    // Stays false for an updater that has not started.
    setCanCheck(started_);
    // The flow is marked closed before the delegate is told, so the delegate hears of each open
    // flow's end once and finds the state already cleared.
    bool wasOpen = std::exchange(flowOpen_, false);
    userInitiated_ = false;
    if (wasOpen)
        if (auto delegate = presentationDelegate_.lock())
            delegate->updateFlowWillEnd();
}

namespace {

// Owns the updater, so the reference from updater() is valid as long as the controller lives.
class FeedUpdaterController : public UpdaterController {
public:
    explicit FeedUpdaterController(std::unique_ptr<FeedUpdater> updater)
        : updater_(std::move(updater)) {}
    Updater& updater() override { return *updater_; }

private:
    std::unique_ptr<FeedUpdater> updater_;
};

} // namespace

// Each call makes an independent updater with its own copy of the options. It checks nothing until
// start() is called on it.
std::unique_ptr<UpdaterController> FeedSoftwareUpdate::makeUpdaterController(
    std::weak_ptr<UpdaterDelegate> updaterDelegate,
    std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) {
    return std::make_unique<FeedUpdaterController>(std::make_unique<FeedUpdater>(
        std::move(updaterDelegate), std::move(presentationDelegate), options_));
}

} // namespace platform::linux_desktop
