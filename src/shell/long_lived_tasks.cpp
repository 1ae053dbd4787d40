/*
 * Collects type-erased owning handles in one list per System that is only appended to, so what
 * they own can outlive its creator.
 */
#include "shell/long_lived_tasks.h"

#include <vector>

#include "platform/system.h"

namespace shell {

namespace {
struct LongLivedTasks {
    std::vector<std::shared_ptr<void>> handles;
};
} // namespace

void keepForTheRun(std::shared_ptr<void> handle) {
    platform::System::current()
        .sharedInstance<LongLivedTasks>([] { return std::make_unique<LongLivedTasks>(); })
        .handles.push_back(std::move(handle));
}

} // namespace shell
