/*
 * Scripts an updater whose settings live in memory. The program's writes and the framework's own
 * changes end in the same setters, which notify observers only of a real change. The delegates are
 * held weakly and locked for each call, so one that has gone is skipped. SimSoftwareUpdate keeps a
 * weak pointer to the newest updater, and the controller owns it.
 */
#include "platform/sim/sim_software_update.h"

namespace platform::sim {

SimUpdater::SimUpdater(std::weak_ptr<UpdaterDelegate> updaterDelegate,
                       std::weak_ptr<UpdatePresentationDelegate> presentationDelegate)
    : updaterDelegate(std::move(updaterDelegate)),
      presentationDelegate(std::move(presentationDelegate)) {}

void SimUpdater::setAutomaticallyChecksForUpdates(bool value) {
    // Logged even when nothing changes: writing false to a fresh updater adds an entry but
    // notifies nobody.
    automaticWrites.push_back(value);
    frameworkSetAutomaticallyChecks(value);
}

std::expected<void, Failure> SimUpdater::start() {
    ++startCalls;
    if (startFailure)
        return std::unexpected(*startFailure);
    return {};
}

void SimUpdater::frameworkSetAutomaticallyChecks(bool value) {
    if (automatic_ == value)
        return;
    automatic_ = value;
    didChange(Property::automaticallyChecksForUpdates);
}

void SimUpdater::frameworkSetCanCheck(bool value) {
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    didChange(Property::canCheckForUpdates);
}

void SimUpdater::frameworkSetLastCheckDate(std::optional<WallTime> date) {
    if (lastCheck_ == date)
        return;
    lastCheck_ = date;
    didChange(Property::lastUpdateCheckDate);
}

bool SimUpdater::runScheduledUpdate(const UpdateItem& update) {
    auto delegate = presentationDelegate.lock();
    if (!delegate)
        return false;
    // A delegate without quiet reminders is not asked and the update is shown; otherwise its
    // answer decides. willShowUpdate() follows in both cases, with false when the update stays
    // quiet.
    bool show = !delegate->supportsQuietReminders() ||
                delegate->shouldShowScheduledUpdateNow(update, false);
    delegate->willShowUpdate(show, update, UpdateState{});
    return show;
}

void SimUpdater::userTurnsToUpdate(const UpdateItem& update) {
    if (auto delegate = presentationDelegate.lock())
        delegate->updateGotAttention(update);
}

void SimUpdater::endUpdateFlow() {
    if (auto delegate = presentationDelegate.lock())
        delegate->updateFlowWillEnd();
}

std::set<std::string> SimUpdater::askAllowedChannels() {
    if (auto delegate = updaterDelegate.lock())
        return delegate->allowedUpdateChannels();
    return {};
}

std::unique_ptr<UpdaterController> SimSoftwareUpdate::makeUpdaterController(
    std::weak_ptr<UpdaterDelegate> updaterDelegate,
    std::weak_ptr<UpdatePresentationDelegate> presentationDelegate) {
    auto updater =
        std::make_shared<SimUpdater>(std::move(updaterDelegate), std::move(presentationDelegate));
    // Set before the controller is returned, so the program cannot observe these as changes.
    updater->frameworkSetAutomaticallyChecks(initialAutomaticChecks);
    updater->frameworkSetLastCheckDate(initialLastCheckDate);
    newest_ = updater;
    ++controllersMade;
    return std::make_unique<SimUpdaterController>(std::move(updater));
}

} // namespace platform::sim
