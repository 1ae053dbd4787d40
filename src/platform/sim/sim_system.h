#pragma once

#include "platform/main_queue.h"
#include "platform/system.h"

namespace platform::sim {

class SimClock;
class SimMainQueue;
class SimBackgroundQueue;
class SimLog;

// The simulated system: deterministic, in the process. Tests drive its main queue and clock by
// hand and reach each simulated facility's controls through get<SimXxx>().
class SimSystem : public System {
public:
    SimSystem();
    ~SimSystem() override;

    SimClock& clock();
    SimMainQueue& queue();
    SimBackgroundQueue& backgroundQueue();
    SimLog& logSink();

    // Runs background work and main-queue tasks until neither has anything left that is due.
    void runUntilIdle();
    // Advances the virtual clock, firing every timer and delayed task that falls due on the way.
    void advance(Duration by);
};

} // namespace platform::sim
