#include "platform/linux/feed_updater.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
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

std::optional<WallTime> fromPlistDate(const PlistValue::Date& date) {
    return wallTimeFromUnixSeconds(date.sinceReferenceDate + referenceDateOffset);
}

PlistValue::Date toPlistDate(WallTime time) {
    auto seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    return PlistValue::Date{seconds - referenceDateOffset};
}

std::optional<QUrl> feedURL() {
    auto text = infoText(updateFeedURLKey);
    if (!text)
        return std::nullopt;
    QUrl url(qText(*text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<std::vector<std::uint8_t>> signingKey() {
    auto text = infoText(updateSigningKeyKey);
    if (!text)
        return std::nullopt;
    auto key = base64::decode(*text);
    if (!key || key->size() != update_signature::publicKeySize)
        return std::nullopt;
    return key;
}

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
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Renames without replacing anything; false with EEXIST when the name is taken.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on a taken name, as the rename should.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

} // namespace

bool isAllowedUpdateURL(const QUrl& url) {
    auto scheme = url.scheme().toLower();
    if (scheme == "https")
        return !url.host().isEmpty();
    if (scheme != "http")
        return false;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

std::string safeDownloadName(std::string_view component) {
    std::string name;
    for (char c : component) {
        auto byte = static_cast<unsigned char>(c);
        name.push_back(c == '/' || byte < 0x20 || byte == 0x7f ? '-' : c);
    }
    while (!name.empty() && name.front() == '.')
        name.erase(name.begin());
    // Room for the partial-download suffix and a number within the usual 255-byte limit.
    if (name.size() > 200)
        name.resize(200);
    if (name.empty())
        name = "update";
    return name;
}

// One download into a new file of the download folder.
struct FeedUpdater::Download {
    QPointer<QNetworkReply> reply;
    int fd = -1;
    std::filesystem::path folder;
    std::string name;
    std::string partialPath;
    std::uint64_t expected = 0;
    std::uint64_t received = 0;

    ~Download() { discard(); }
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
    network_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    feedTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    QObject::connect(&feedTimer_, &QTimer::timeout, &network_, [this] {
        if (feedReply_) {
            feedFailure_ =
                updateFailure(update_error::network, "The update server did not answer in time.");
            feedReply_->abort();
        }
    });
    QObject::connect(&idleTimer_, &QTimer::timeout, &network_, [this] {
        if (download_)
            fail(updateFailure(
                update_error::download,
                "The download stopped: the update server sent nothing for " +
                    std::to_string(std::max<long long>(
                        1, std::chrono::ceil<std::chrono::seconds>(options_.downloadIdleTimeout)
                               .count())) +
                    " seconds."));
    });
}

FeedUpdater::~FeedUpdater() {
    download_.reset();
    if (feedReply_) {
        feedReply_->disconnect();
        feedReply_->abort();
    }
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    auto value = standardUserDefaults().objectForKey(automaticKey);
    return value && value->asBoolean() && *value->asBoolean();
}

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

std::expected<void, Failure> FeedUpdater::start() {
    if (started_)
        return {};
    if (auto url = feedURL(); url && !isAllowedUpdateURL(*url))
        return std::unexpected(updateFailure(update_error::insecureFeed,
                                             "The update feed must be fetched over https."));
    started_ = true;
    setCanCheck(true);
    scheduleChecks();
    return {};
}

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
    if (configurationFailure())
        return;
    check(false);
}

Failure FeedUpdater::feedTooLarge() const {
    return updateFailure(update_error::feedUnreadable, "The update feed is larger than " +
                                                           sizeText(options_.maximumFeedSize) +
                                                           ".");
}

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
            if (auto parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
                parsed && options_.openURL && (url.scheme() == "https" || url.scheme() == "http"))
                options_.openURL(*parsed);
        };
        window_ = std::make_unique<UpdateWindow>(std::move(handlers));
    }
    return *window_;
}

void FeedUpdater::setCanCheck(bool value) {
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    didChange(Property::canCheckForUpdates);
}

void FeedUpdater::recordCheck() {
    (void)standardUserDefaults().setObject(PlistValue::date(toPlistDate(wallNow())), lastCheckKey);
    didChange(Property::lastUpdateCheckDate);
}

QNetworkReply* FeedUpdater::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Limits count the bytes as they are sent: no compression.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    auto* reply = network_.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isAllowedUpdateURL(target)) {
            emit reply->redirectAllowed();
            return;
        }
        // Refused before any connection to the target is made.
        reply->setProperty("revelaRefusedRedirect", target);
        reply->abort();
    });
    return reply;
}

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
    feedReply_ = get(*feedURL());
    QObject::connect(feedReply_, &QNetworkReply::readyRead, &network_, [this] {
        if (!feedReply_)
            return;
        feedBytes_ += feedReply_->readAll();
        if (static_cast<std::size_t>(feedBytes_.size()) > options_.maximumFeedSize) {
            feedFailure_ = feedTooLarge();
            feedReply_->abort();
        }
    });
    QObject::connect(feedReply_, &QNetworkReply::finished, &network_, [this] { feedFinished(); });
    feedTimer_.start(options_.feedTimeout);
}

void FeedUpdater::feedFinished() {
    feedTimer_.stop();
    QPointer<QNetworkReply> reply = feedReply_;
    feedReply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    auto refused = reply->property("revelaRefusedRedirect");
    std::optional<Failure> failure = feedFailure_;
    if (!failure && refused.isValid())
        failure = updateFailure(update_error::insecureFeed,
                                "The update feed must be fetched over https.");
    auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!failure && (reply->error() != QNetworkReply::NoError || status != 200))
        failure = networkFailure(*reply);
    if (!failure) {
        feedBytes_ += reply->readAll();
        if (static_cast<std::size_t>(feedBytes_.size()) > options_.maximumFeedSize)
            failure = feedTooLarge();
    }
    if (failure) {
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

void FeedUpdater::startDownload() {
    if (!offer_ || download_)
        return;
    const auto item = *offer_;
    QUrl url(qText(item.enclosure.url), QUrl::StrictMode);
    if (!url.isValid() || !isAllowedUpdateURL(url)) {
        fail(updateFailure(update_error::download, "The update must be downloaded over https."));
        return;
    }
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
    download->name = safeDownloadName(path::lastPathComponent(
        path::removingPercentEncoding(url.path(QUrl::FullyEncoded).toStdString())
            .value_or(url.path().toStdString())));
    download->expected = item.enclosure.length;
    std::error_code ignored;
    std::filesystem::create_directories(download->folder, ignored);
    for (int attempt = 1; attempt <= 100 && download->fd < 0; ++attempt) {
        auto partial =
            download->folder /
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
                                                     download->folder.string() + " (" +
                                                     std::strerror(errno) + ")."));
        return;
    }
    download_ = std::move(download);
    setCanCheck(false);
    ensureWindow().showDownloading(0, static_cast<qint64>(item.enclosure.length));
    auto* reply = get(url);
    download_->reply = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &network_, [this] {
        if (!download_ || !download_->reply)
            return;
        auto& reply = *download_->reply;
        auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200)
            return;
        auto length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() != download_->expected)
            fail(updateFailure(update_error::download,
                               "The download's length is not the one the update feed gives."));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &network_, [this] { downloadReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, &network_, [this] { downloadFinished(); });
    idleTimer_.start(options_.downloadIdleTimeout);
}

void FeedUpdater::downloadReadyRead() {
    if (!download_ || !download_->reply)
        return;
    auto status = download_->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return;
    idleTimer_.start(options_.downloadIdleTimeout);
    auto bytes = download_->reply->readAll();
    download_->received += static_cast<std::uint64_t>(bytes.size());
    if (download_->received > download_->expected) {
        fail(updateFailure(update_error::download,
                           "The download is larger than the update feed says."));
        return;
    }
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        auto written = write(download_->fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(updateFailure(update_error::saving, "The download could not be saved (" +
                                                         std::string(std::strerror(errno)) + ")."));
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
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
    if (reply.property("revelaRefusedRedirect").isValid()) {
        fail(updateFailure(update_error::download, "The update must be downloaded over https."));
        return;
    }
    auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status != 200) {
        fail(networkFailure(reply));
        return;
    }
    downloadReadyRead();
    if (!download_)
        return;
    if (download_->received != download_->expected) {
        fail(updateFailure(update_error::download,
                           "The download is shorter than the update feed says."));
        return;
    }
    finishDownload();
}

void FeedUpdater::finishDownload() {
    auto key = signingKey();
    auto verified =
        key ? update_signature::verifyFile(download_->fd, offer_->enclosure.signature, *key)
            : std::expected<bool, Failure>(false);
    if (!verified || !*verified) {
        fail(updateFailure(update_error::signature,
                           "The download's signature does not match the update's signing key, "
                           "so it was deleted."));
        return;
    }
    if (fsync(download_->fd) != 0 || fchmod(download_->fd, 0644) != 0) {
        fail(updateFailure(update_error::saving, "The download could not be saved (" +
                                                     std::string(std::strerror(errno)) + ")."));
        return;
    }
    std::optional<std::filesystem::path> saved;
    auto stem = path::deletingPathExtension(download_->name);
    auto extension = path::pathExtension(download_->name);
    for (int n = 1; n <= 1000 && !saved; ++n) {
        auto name =
            n == 1 ? download_->name
                   : stem + " " + std::to_string(n) + (extension.empty() ? "" : "." + extension);
        auto target = download_->folder / name;
        if (renameNoReplace(download_->partialPath, target))
            saved = target;
        else if (errno != EEXIST)
            break;
    }
    if (!saved) {
        fail(updateFailure(update_error::saving, "The download could not be saved in " +
                                                     download_->folder.string() + "."));
        return;
    }
    download_->partialPath.clear();
    download_.reset();
    setCanCheck(true);
    ensureWindow().showMessage(
        qText(applicationName() + " " + offer_->shortVersion + " was downloaded and verified."),
        qText("It is saved as " + saved->string() +
              ". Nothing was installed: install it with the package manager, or by hand."));
    if (options_.reveal)
        options_.reveal(Url::fileURLWithPath(saved->string()));
}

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
    setCanCheck(started_);
    bool wasOpen = std::exchange(flowOpen_, false);
    userInitiated_ = false;
    if (wasOpen)
        if (auto delegate = presentationDelegate_.lock())
            delegate->updateFlowWillEnd();
}

namespace {

class FeedUpdaterController : public UpdaterController {
public:
    explicit FeedUpdaterController(std::unique_ptr<FeedUpdater> updater)
        : updater_(std::move(updater)) {}
    Updater& updater() override { return *updater_; }

private:
    std::unique_ptr<FeedUpdater> updater_;
};

} // namespace

std::unique_ptr<UpdaterController> FeedSoftwareUpdate::makeUpdaterController(
    std::weak_ptr<UpdaterDelegate> updaterDelegate,
    std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) {
    return std::make_unique<FeedUpdaterController>(std::make_unique<FeedUpdater>(
        std::move(updaterDelegate), std::move(presentationDelegate), options_));
}

} // namespace platform::linux_desktop
