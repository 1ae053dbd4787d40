#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// The information keys the framework reads: the feed's URL (https), and the Base64 text of the
// Ed25519 public key that signs the downloads.
inline constexpr std::string_view updateFeedURLKey = "RevelaUpdateFeedURL";
inline constexpr std::string_view updateSigningKeyKey = "RevelaUpdateSigningKey";

// The feed's address as the information key gives it: a URL as programs write them, with a host
// when its scheme is http or https; none otherwise. The framework and the program's own check of
// its configuration both read the key this way.
std::optional<Url> updateFeedURL(std::string_view text);

// A found update, as the software-update framework presents it.
struct UpdateItem {
    // The version as users read it ("2.1").
    std::string displayVersionString;
    // The build version that is compared with the running one ("2.1.0").
    std::string versionString;
    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// Where an update flow is when the framework tells the presentation delegate about it.
struct UpdateState {
    // The user asked for this check.
    bool userInitiated = false;
    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// The updater's delegate: which update channels besides the default one this program takes.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual std::set<std::string> allowedUpdateChannels() = 0;
};

// The delegate that shapes how found updates are presented. Every call comes on the main thread.
class UpdatePresentationDelegate {
public:
    virtual ~UpdatePresentationDelegate() = default;
    // Whether the framework may hold back a scheduled update and let the delegate remind the
    // user of it instead.
    virtual bool supportsQuietReminders() = 0;
    // Asked for a scheduled check's update before it is shown; immediateFocus: the user asked
    // for it just now. No: the framework waits for the check command to show it.
    virtual bool shouldShowScheduledUpdateNow(const UpdateItem& update, bool immediateFocus) = 0;
    // The framework's decision, told before it shows the update or holds it back.
    virtual void willShowUpdate(bool handleShowingUpdate, const UpdateItem& update,
                                const UpdateState& state) = 0;
    // The user turned to the shown update.
    virtual void updateGotAttention(const UpdateItem& update) = 0;
    // The update flow ends (the window closed, or there was nothing to show).
    virtual void updateFlowWillEnd() = 0;
};

// Key-value observation options of the updater's properties.
namespace key_value_options {
inline constexpr unsigned newValue = 1;
inline constexpr unsigned initial = 4;
} // namespace key_value_options

// The updater: the automatic-check setting, whether a check can start now and when the last
// one ran, all observable on the main thread; starting; the check command. Main thread only.
class Updater {
public:
    enum class Property { automaticallyChecksForUpdates, canCheckForUpdates, lastUpdateCheckDate };
    using Handler = std::function<void(Updater&)>;

    Updater();
    virtual ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual std::optional<WallTime> lastUpdateCheckDate() const = 0;
    // Once; fails when the configuration cannot work at all. A failed start is not retried.
    virtual std::expected<void, Failure> start() = 0;
    // Checks now, with the framework's own window, which shows the outcome.
    virtual void checkForUpdates() = 0;

    // Calls the handler after every change of the property, and once at once when the options
    // hold key_value_options::initial. Ends when the returned handle is destroyed.
    [[nodiscard]] std::shared_ptr<void> observe(Property property, unsigned options,
                                                Handler handler);

protected:
    // Implementations call it after a property's value changed.
    void didChange(Property property);

private:
    struct Observer;
    std::vector<std::weak_ptr<Observer>> observers_;
};

// Owns the updater, made not started, with its two delegates held weakly.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;
    virtual Updater& updater() = 0;
};

// The software-update framework, a facility of the system.
class SoftwareUpdate {
public:
    virtual ~SoftwareUpdate() = default;
    virtual std::unique_ptr<UpdaterController>
    makeUpdaterController(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                          std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) = 0;
};

SoftwareUpdate& softwareUpdate();

} // namespace platform
