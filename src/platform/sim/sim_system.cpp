#include "platform/sim/sim_system.h"

#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_file_resources.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_keyboard_input.h"
#include "platform/sim/sim_log.h"
#include "platform/sim/sim_main_queue.h"
#include "platform/sim/sim_system_paths.h"
#include "platform/sim/sim_user_account.h"

namespace platform::sim {

SimSystem::SimSystem() {
    auto& clock = provide<Clock>(std::make_unique<SimClock>());
    provide<MainQueue>(std::make_unique<SimMainQueue>(clock));
    provide<BackgroundQueue>(std::make_unique<SimBackgroundQueue>());
    provide<Log>(std::make_unique<SimLog>());
    provide<SystemPaths>(std::make_unique<SimSystemPaths>());
    provide<UserAccount>(std::make_unique<SimUserAccount>());
    provide<FileResources>(std::make_unique<SimFileResources>());
    provide<HotKeys>(std::make_unique<SimHotKeys>());
    provide<KeyboardInput>(std::make_unique<SimKeyboardInput>(get<SimMainQueue>()));
    provide<HomeDirectory>(std::make_unique<SimHomeDirectory>());
}

SimSystem::~SimSystem() {
    destroyFacilities();
}

SimClock& SimSystem::clock() {
    return get<SimClock>();
}
SimMainQueue& SimSystem::queue() {
    return get<SimMainQueue>();
}
SimBackgroundQueue& SimSystem::backgroundQueue() {
    return get<SimBackgroundQueue>();
}
SimLog& SimSystem::logSink() {
    return get<SimLog>();
}

void SimSystem::runUntilIdle() {
    while (backgroundQueue().runPending() + queue().runPending() > 0) {
    }
}

void SimSystem::advance(Duration by) {
    runUntilIdle();
    queue().advance(by);
    runUntilIdle();
}

} // namespace platform::sim
