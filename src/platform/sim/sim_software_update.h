#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/network/software_update.h"

namespace platform::sim {

// An updater scripted by the test: it sets what the framework would (its own changes notify the
// observers), counts the program's calls and plays scheduled updates through the delegates.
class SimUpdater : public Updater {
public:
    SimUpdater(std::weak_ptr<UpdaterDelegate> updaterDelegate,
               std::weak_ptr<UpdatePresentationDelegate> presentationDelegate);

    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool canCheckForUpdates() const override { return canCheck_; }
    std::optional<WallTime> lastUpdateCheckDate() const override { return lastCheck_; }
    std::expected<void, Failure> start() override;
    void checkForUpdates() override { ++checkCalls; }

    // The framework's own changes.
    void frameworkSetAutomaticallyChecks(bool value);
    void frameworkSetCanCheck(bool value);
    void frameworkSetLastCheckDate(std::optional<WallTime> date);

    // A scheduled check found the update: asks whether to show it now, then tells the decision.
    // Returns the answer; false as well when the delegate is gone.
    bool runScheduledUpdate(const UpdateItem& update);
    void userTurnsToUpdate(const UpdateItem& update);
    void endUpdateFlow();
    std::set<std::string> askAllowedChannels();

    std::weak_ptr<UpdaterDelegate> updaterDelegate;
    std::weak_ptr<UpdatePresentationDelegate> presentationDelegate;
    // What start() answers.
    std::optional<Failure> startFailure;
    int startCalls = 0;
    int checkCalls = 0;
    // Every value the program wrote to the automatic-check setting.
    std::vector<bool> automaticWrites;

private:
    bool automatic_ = false;
    bool canCheck_ = false;
    std::optional<WallTime> lastCheck_;
};

class SimUpdaterController : public UpdaterController {
public:
    explicit SimUpdaterController(std::shared_ptr<SimUpdater> updater)
        : updater_(std::move(updater)) {}
    Updater& updater() override { return *updater_; }

private:
    std::shared_ptr<SimUpdater> updater_;
};

// Makes scripted updaters; the test reaches the newest one. Its initial state comes from the
// fields below, as the framework's stored settings would give it.
class SimSoftwareUpdate : public SoftwareUpdate {
public:
    std::unique_ptr<UpdaterController>
    makeUpdaterController(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                          std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) override;

    // The updater of the newest controller; null before one was made or after it went.
    SimUpdater* updater() const { return newest_.lock().get(); }

    bool initialAutomaticChecks = false;
    std::optional<WallTime> initialLastCheckDate;
    int controllersMade = 0;

private:
    std::weak_ptr<SimUpdater> newest_;
};

} // namespace platform::sim
