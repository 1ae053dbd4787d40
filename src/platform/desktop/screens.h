#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {

// Posted on the default notification centre when screens are added, removed or change frame.
inline const std::string screenParametersChangedNotification =
    "NSApplicationDidChangeScreenParametersNotification";

// The displays. The first screen is the one with the menu bar; its bottom-left corner is the
// origin of screen coordinates.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<Rect> frames() const = 0;
    // Pixels per point on the first screen.
    virtual double backingScaleFactor() const = 0;
};

Screens& screens();

} // namespace platform
