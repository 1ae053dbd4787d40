/*
 * Keeps completions in the order the panels began; a posted answer ends whichever panel is oldest
 * when its task runs.
 */
#include "platform/sim/sim_open_panels.h"

namespace platform::sim {

void SimOpenPanels::begin(const OpenPanel& panel, Completion completion) {
    shown.push_back({panel, hasWindow});
    if (!hasWindow)
        ++activations;
    open_.push_back(std::move(completion));
    if (!answers.empty()) {
        auto next = std::move(answers.front());
        answers.pop_front();
        queue_.post([this, next = std::move(next)] { answer(next); });
    }
}

bool SimOpenPanels::answer(Answer answer) {
    if (open_.empty())
        return false;
    // The completion leaves the queue before it runs, so it may begin another panel.
    auto completion = std::move(open_.front());
    open_.pop_front();
    completion(answer.response,
               answer.response == ModalResponse::ok ? std::move(answer.urls) : std::vector<Url>{});
    return true;
}

} // namespace platform::sim
