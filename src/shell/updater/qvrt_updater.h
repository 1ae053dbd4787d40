#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/network/software_update.h"
#include "platform/observation.h"
#include "platform/text/date_format.h"
#include "platform/text/url.h"
#include "shell/updater/qvrt_update_channel.h"
#include "shell/updater/qvrt_update_reminder.h"

namespace shell {

// The program's one way to the software-update framework: it owns the updater controller,
// mirrors the updater's automatic-check setting, can-check state and last-check date as
// observable values, starts the updater at launch and explains a broken configuration in one
// line. Main thread only.
class QVRTUpdater : public std::enable_shared_from_this<QVRTUpdater> {
public:
    // The one instance of the installed system, made on first use.
    static QVRTUpdater& shared();
    static std::shared_ptr<QVRTUpdater> make();
    ~QVRTUpdater();

    std::shared_ptr<QVRTUpdateReminder> reminder;
    std::shared_ptr<QVRTUpdateChannelDelegate> channels;
    std::unique_ptr<platform::UpdaterController> controller;
    std::shared_ptr<void> canCheckObservation;
    std::shared_ptr<void> automaticObservation;

    // Observable values.
    bool checksAutomatically() const;
    // Writes the updater's setting when it differs; turning it on asks for notification
    // permission.
    void setChecksAutomatically(bool value);
    bool canCheckForUpdates() const;
    std::optional<platform::WallTime> lastCheckDate() const;
    std::optional<std::string> startFailureDescription() const;
    // What is wrong with the update configuration; none when it looks sound. Follows
    // startFailureDescription.
    std::optional<std::string> configurationProblem() const;

    // Once, at launch. A failure is kept for configurationProblem and logged to standard output.
    void start();
    // Checks now, with the framework's own window.
    void runUpdateCheck();

    void canCheckChanged(platform::Updater& updater);
    void automaticChecksChanged(platform::Updater& updater);

private:
    QVRTUpdater() = default;
    void init();
    void setCanCheckForUpdates(bool value);
    void setLastCheckDate(std::optional<platform::WallTime> date);
    void setStartFailureDescription(std::optional<std::string> description);

    mutable platform::ObservationRegistrar registrar_;
    bool checksAutomatically_ = false;
    bool canCheckForUpdates_ = false;
    std::optional<platform::WallTime> lastCheckDate_;
    std::optional<std::string> startFailureDescription_;
};

inline constexpr std::string_view noFeedURLProblem =
    "No update feed URL is set, so there is nothing to check against.";
inline constexpr std::string_view noSigningKeyProblem =
    "No update signing key is set, so no update could be verified. Run \u201C"
    "pomodeck-revela-update-keys generate SECRET-KEY-FILE\u201D and put the public key it "
    "prints into the \u201CRevelaUpdateSigningKey\u201D information key.";

// The feed URL of the information keys; none when it is missing, not a text or not a URL.
std::optional<platform::Url> configuredFeedURL();

// "Last checked " and the date in the user's current locale and time zone, with a full stop.
std::string lastCheckedText(platform::WallTime date);
const platform::text::DateFormatStyle& lastCheckedFormatStyle();

} // namespace shell
