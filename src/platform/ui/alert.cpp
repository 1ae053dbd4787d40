#include "platform/ui/alert.h"

#include "platform/system.h"

namespace platform {

int AlertPresenter::runModal(const Alert& alert) {
    ++shown_;
    int answer = present(alert);
    if (--shown_ == 0 && !waiting_.empty())
        mainQueue().post([this] { runWaiting(); });
    return answer;
}

void AlertPresenter::whenNoAlertIsUp(Task work) {
    waiting_.push_back(std::move(work));
    if (shown_ == 0 && waiting_.size() == 1)
        mainQueue().post([this] { runWaiting(); });
}

void AlertPresenter::runWaiting() {
    // An alert opened by one piece runs the queue; this loop goes on once it has closed.
    while (shown_ == 0 && !waiting_.empty()) {
        auto work = std::move(waiting_.front());
        waiting_.pop_front();
        work();
    }
}

} // namespace platform
