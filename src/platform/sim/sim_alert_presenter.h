#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/alert.h"

namespace platform::sim {

// Records every alert shown and answers with the button indices the test queued; with none
// queued it answers 0, the default button.
class SimAlertPresenter : public AlertPresenter {
public:
    std::deque<int> answers;
    std::vector<Alert> shown;
    // Runs while the alert is up, as the user's wait would: a test can run the main queue in it.
    std::function<void(const Alert&)> whileShown;

protected:
    int present(const Alert& alert) override {
        shown.push_back(alert);
        if (whileShown)
            whileShown(alert);
        if (answers.empty())
            return 0;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace platform::sim
