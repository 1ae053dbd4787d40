#pragma once

#include <memory>

namespace shell {

// Keeps a task's handle (a notification observation, a monitor) for the whole run, past its
// owner, as tasks that are never cancelled live on. It goes with the installed system.
void keepForTheRun(std::shared_ptr<void> handle);

} // namespace shell
