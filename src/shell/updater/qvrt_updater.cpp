/*
 * Wraps the platform's updater in observable properties, so that an interface can follow its
 * state. Fields mirror the updater's values: getters register the read with the registrar, setters
 * announce a change, and two observations carry the updater's own changes back in. init() must
 * come before the rest, as it creates the controller the other methods use; start() then starts
 * the updater and keeps its failure for configurationProblem.
 */
#include "shell/updater/qvrt_updater.h"

#include <cstdio>

#include "platform/defaults/bundle.h"
#include "platform/system.h"
#include "platform/text/base64.h"

namespace shell {

namespace {

// Names for the registrar: a getter and its setter must use the same one, or readers of that value
// are not told of its changes.
enum Property { checksAutomaticallyProperty, canCheckProperty, lastCheckProperty, failureProperty };

// The shared instance lives as a system's shared instance; closures hold it weakly.
struct SharedUpdater {
    std::shared_ptr<QVRTUpdater> updater;
};

bool hasSigningKey() {
    auto value = platform::mainBundle().objectForInfoDictionaryKey(platform::updateSigningKeyKey);
    if (!value || !value->asString())
        return false;
    // The entry must be base64 text of exactly 32 bytes, 44 characters with padding; 31 bytes also
    // take 44 characters, so the decoded size is what is tested.
    auto key = platform::base64::decode(*value->asString());
    return key && key->size() == 32;
}

std::string fullDescription(const platform::Failure& failure) {
    return "Error Domain=" + failure.domain + " Code=" + std::to_string(failure.code) + " \"" +
           failure.description + "\"";
}

} // namespace

QVRTUpdater& QVRTUpdater::shared() {
    auto& holder = platform::System::current().sharedInstance<SharedUpdater>(
        [] { return std::make_unique<SharedUpdater>(SharedUpdater{make()}); });
    return *holder.updater;
}

std::shared_ptr<QVRTUpdater> QVRTUpdater::make() {
    std::shared_ptr<QVRTUpdater> updater(new QVRTUpdater());
    // A separate step, because the closures made in init() need weak_from_this(), which works once
    // the shared_ptr exists.
    updater->init();
    return updater;
}

QVRTUpdater::~QVRTUpdater() = default;

void QVRTUpdater::init() {
    reminder = std::make_shared<QVRTUpdateReminder>();
    channels = std::make_shared<QVRTUpdateChannelDelegate>();
    controller = platform::softwareUpdate().makeUpdaterController(channels, reminder);
    auto& updater = controller->updater();
    // Copied straight into the fields, since the observation of automatic checks reports later
    // changes only. The ability to check needs no copy: its observation asks for the initial value
    // as well.
    checksAutomatically_ = updater.automaticallyChecksForUpdates();
    lastCheckDate_ = updater.lastUpdateCheckDate();
    // The reminder and the observations belong to this object, so their closures must not keep it
    // alive.
    std::weak_ptr<QVRTUpdater> weak = weak_from_this();
    reminder->showUpdateInFocus = [weak] {
        if (auto self = weak.lock())
            self->runUpdateCheck();
    };
    using Options = unsigned;
    canCheckObservation = updater.observe(
        platform::Updater::Property::canCheckForUpdates,
        Options{platform::key_value_options::initial | platform::key_value_options::newValue},
        [weak](platform::Updater& changed) {
            if (auto self = weak.lock())
                self->canCheckChanged(changed);
        });
    automaticObservation =
        updater.observe(platform::Updater::Property::automaticallyChecksForUpdates,
                        platform::key_value_options::newValue, [weak](platform::Updater& changed) {
                            if (auto self = weak.lock())
                                self->automaticChecksChanged(changed);
                        });
}

bool QVRTUpdater::checksAutomatically() const {
    registrar_.access(checksAutomaticallyProperty);
    return checksAutomatically_;
}

void QVRTUpdater::setChecksAutomatically(bool value) {
    // The field is set before the updater, so the updater's own notification finds both equal and
    // stops in automaticChecksChanged. When the change began in the updater, the field is brought
    // up to date here and the next test returns, without a request for permission.
    if (checksAutomatically_ != value) {
        checksAutomatically_ = value;
        registrar_.changed(checksAutomaticallyProperty);
    }
    auto& updater = controller->updater();
    if (updater.automaticallyChecksForUpdates() == value)
        return;
    updater.setAutomaticallyChecksForUpdates(value);
    if (value)
        reminder->requestNotificationAuthorization();
}

bool QVRTUpdater::canCheckForUpdates() const {
    registrar_.access(canCheckProperty);
    return canCheckForUpdates_;
}

std::optional<platform::WallTime> QVRTUpdater::lastCheckDate() const {
    registrar_.access(lastCheckProperty);
    return lastCheckDate_;
}

std::optional<std::string> QVRTUpdater::startFailureDescription() const {
    registrar_.access(failureProperty);
    return startFailureDescription_;
}

void QVRTUpdater::setCanCheckForUpdates(bool value) {
    // An equal value is not announced, so observers are not woken for nothing; the two setters
    // below do the same.
    if (canCheckForUpdates_ == value)
        return;
    canCheckForUpdates_ = value;
    registrar_.changed(canCheckProperty);
}

void QVRTUpdater::setLastCheckDate(std::optional<platform::WallTime> date) {
    if (lastCheckDate_ == date)
        return;
    lastCheckDate_ = date;
    registrar_.changed(lastCheckProperty);
}

void QVRTUpdater::setStartFailureDescription(std::optional<std::string> description) {
    if (startFailureDescription_ == description)
        return;
    startFailureDescription_ = std::move(description);
    registrar_.changed(failureProperty);
}

std::optional<std::string> QVRTUpdater::configurationProblem() const {
    // The first problem found hides the later ones. The failure is read through its getter, so a
    // tracked reader of this text hears when start() changes it; the bundle entries are read
    // afresh on each call.
    if (auto failure = startFailureDescription())
        return failure;
    if (!configuredFeedURL())
        return std::string(noFeedURLProblem);
    if (!hasSigningKey())
        return std::string(noSigningKeyProblem);
    return std::nullopt;
}

void QVRTUpdater::start() {
    if (checksAutomatically_)
        reminder->requestNotificationAuthorization();
    auto started = controller->updater().start();
    if (started) {
        // A successful start clears the failure of an earlier attempt.
        setStartFailureDescription(std::nullopt);
        return;
    }
    setStartFailureDescription(started.error().description);
    auto line = "QVRTUpdater: " + fullDescription(started.error()) + "\n";
    std::fputs(line.c_str(), stdout);
    // Flushed at once, so the line does not wait in the buffer when the output goes to a file or
    // pipe.
    std::fflush(stdout);
}

void QVRTUpdater::runUpdateCheck() {
    controller->updater().checkForUpdates();
}

void QVRTUpdater::canCheckChanged(platform::Updater& updater) {
    setCanCheckForUpdates(updater.canCheckForUpdates());
    // The last check date has no observation of its own, so it is read again whenever the ability
    // to check changes.
    setLastCheckDate(updater.lastUpdateCheckDate());
}

void QVRTUpdater::automaticChecksChanged(platform::Updater& updater) {
    if (checksAutomatically_ != updater.automaticallyChecksForUpdates())
        setChecksAutomatically(updater.automaticallyChecksForUpdates());
}

std::optional<platform::Url> configuredFeedURL() {
    auto value = platform::mainBundle().objectForInfoDictionaryKey(platform::updateFeedURLKey);
    // A missing entry and one that is not text are treated alike, as no feed.
    if (!value || !value->asString())
        return std::nullopt;
    return platform::updateFeedURL(*value->asString());
}

const platform::text::DateFormatStyle& lastCheckedFormatStyle() {
    static const platform::text::DateFormatStyle style{platform::text::DateStyle::medium,
                                                       platform::text::DateStyle::shortStyle};
    return style;
}

std::string lastCheckedText(platform::WallTime date) {
    return "Last checked " + platform::text::formatDate(date, lastCheckedFormatStyle()) + ".";
}

} // namespace shell
