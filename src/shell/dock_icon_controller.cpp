#include "shell/dock_icon_controller.h"

#include "model/preferences.h"
#include "platform/main_queue.h"
#include "platform/observation.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace shell {

std::shared_ptr<DockIconController> DockIconController::make() {
    std::shared_ptr<DockIconController> controller(new DockIconController());
    controller->trackPreferences();
    controller->installWindowObservers();
    controller->updateActivationPolicy();
    return controller;
}

DockIconController::~DockIconController() {
    removeWindowObservers();
}

void DockIconController::updateActivationPolicy() {
    auto& preferences = model::Preferences::shared();
    bool replacesAppleMenu = preferences.replacesAppleMenu();
    bool showsStatusItem = preferences.showsStatusItem();
    bool drawsRainbowAppleLogo = preferences.drawsRainbowAppleLogo();
    auto& application = platform::application();
    bool titledWindowShown = false;
    for (const auto& window : application.windows())
        if ((window.styleMask & platform::window_style::titled) &&
            (window.isVisible || window.isMiniaturized)) {
            titledWindowShown = true;
            break;
        }
    auto wanted = platform::ActivationPolicy::regular;
    if (!titledWindowShown && (showsStatusItem || replacesAppleMenu || drawsRainbowAppleLogo))
        wanted = platform::ActivationPolicy::accessory;
    if (application.isHidden())
        return;
    if (application.activationPolicy() != wanted)
        application.setActivationPolicy(wanted);
}

void DockIconController::scheduleActivationPolicyUpdate() {
    if (isUpdateScheduled)
        return;
    isUpdateScheduled = true;
    std::weak_ptr<DockIconController> weak = weak_from_this();
    platform::mainQueue().post([weak] {
        if (auto self = weak.lock()) {
            self->isUpdateScheduled = false;
            self->updateActivationPolicy();
        }
    });
}

void DockIconController::installWindowObservers() {
    if (!observations.empty())
        return;
    std::weak_ptr<DockIconController> weak = weak_from_this();
    auto& center = platform::notificationCenter();
    for (const auto* name :
         {&platform::windowDidUpdateNotification, &platform::windowWillCloseNotification})
        observations.push_back(center.observe(*name, [weak] {
            if (auto self = weak.lock())
                self->scheduleActivationPolicyUpdate();
        }));
}

void DockIconController::removeWindowObservers() {
    for (auto& observation : observations)
        observation.reset();
    observations.clear();
}

void DockIconController::trackPreferences() {
    std::weak_ptr<DockIconController> weak = weak_from_this();
    platform::withObservationTracking(
        [] {
            auto& preferences = model::Preferences::shared();
            preferences.replacesAppleMenu();
            preferences.showsStatusItem();
            preferences.drawsRainbowAppleLogo();
        },
        [weak] {
            if (auto self = weak.lock())
                self->preferencesChanged();
        });
}

void DockIconController::preferencesChanged() {
    std::weak_ptr<DockIconController> weak = weak_from_this();
    platform::mainQueue().post([weak] {
        if (auto self = weak.lock()) {
            self->trackPreferences();
            self->updateActivationPolicy();
        }
    });
}

} // namespace shell
