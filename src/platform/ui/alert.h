#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/main_queue.h"

namespace platform {

// How an alert presents itself (its icon).
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

// A modal alert: a message, an informative text below it and its buttons, the first being the
// default one. With no buttons it shows a single "OK".
struct Alert {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
    AlertStyle style = AlertStyle::warning;
    // The key of each button, in the buttons' order; an empty text or a missing entry leaves the
    // button its usual key. "\x1b" is the Escape key, "\r" the Return key.
    std::vector<std::string> keyEquivalents;
    friend bool operator==(const Alert&, const Alert&) = default;
};

// Shows alerts modally on the main thread; timers and posted tasks keep running while one is
// open.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Returns the index of the button chosen.
    int runModal(const Alert& alert);
    bool isShowingAlert() const { return shown_ > 0; }
    // Runs the work on a later turn of the main queue when no alert is up, else once the alert
    // that is up has closed; waiting work runs in order, each piece when no alert is up. Work
    // that other programs can start goes here, so that its alerts never open inside another.
    void whenNoAlertIsUp(Task work);

protected:
    // Shows the alert and waits for its answer, running the main queue meanwhile.
    virtual int present(const Alert& alert) = 0;

private:
    void runWaiting();

    int shown_ = 0;
    std::deque<Task> waiting_;
};

} // namespace platform
