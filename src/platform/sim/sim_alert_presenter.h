#pragma once

#include <deque>
#include <vector>

#include "platform/ui/alert.h"

namespace platform::sim {

// Records every alert shown and answers with the button indices the test queued; with none
// queued it answers 0, the default button.
class SimAlertPresenter : public AlertPresenter {
public:
    int runModal(const Alert& alert) override {
        shown.push_back(alert);
        if (answers.empty())
            return 0;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> answers;
    std::vector<Alert> shown;
};

} // namespace platform::sim
