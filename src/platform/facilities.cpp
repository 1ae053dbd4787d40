/*
 * Passes each call on to the facility of the matching type: the queues are handed out by
 * reference, while threads, clock and log are used for just one call.
 */
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/system.h"

namespace platform {

MainQueue& mainQueue() {
    return facility<MainQueue>();
}
BackgroundQueue& background() {
    return facility<BackgroundQueue>();
}
void startDetached(std::function<Task()> work) {
    facility<DetachedThreads>().start(std::move(work));
}
SteadyTime steadyNow() {
    return facility<Clock>().now();
}
WallTime wallNow() {
    return facility<Clock>().wallNow();
}
void log(std::string_view line) {
    facility<Log>().write(line);
}

} // namespace platform
