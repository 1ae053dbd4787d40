#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/main_queue.h"
#include "platform/ui/open_panel.h"

namespace platform::sim {

// Records every panel and answers it as the test says: with the oldest queued answer, on the
// main queue; with none queued the panel stays open until the test answers it.
class SimOpenPanels : public OpenPanels {
public:
    struct Answer {
        ModalResponse response = ModalResponse::cancel;
        std::vector<Url> urls;
    };
    struct Shown {
        OpenPanel panel;
        // Shown as a sheet on a window, or free-standing after activating the application.
        bool asSheet = false;
    };

    explicit SimOpenPanels(MainQueue& queue) : queue_(queue) {}
    void begin(const OpenPanel& panel, Completion completion) override;

    // Ends the oldest open panel with the answer; false when none is open.
    bool answer(Answer answer);
    std::size_t openCount() const { return open_.size(); }

    // Whether the application has a key or main window for the next panel.
    bool hasWindow = true;
    std::deque<Answer> answers;
    std::vector<Shown> shown;
    int activations = 0;

private:
    MainQueue& queue_;
    std::deque<Completion> open_;
};

} // namespace platform::sim
