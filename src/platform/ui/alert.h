#pragma once

#include <string>
#include <vector>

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

// Shows alerts modally on the main thread; timers keep firing while one is open.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Returns the index of the button chosen.
    virtual int runModal(const Alert& alert) = 0;
};

} // namespace platform
