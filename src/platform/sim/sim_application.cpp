/*
 * Gathers the program's window list from the test's own entries and the simulated window objects,
 * and derives font variants and widths by plain arithmetic.
 */
#include "platform/sim/sim_application.h"

#include "platform/sim/sim_window_system.h"
#include "platform/sim/sim_windows.h"
#include "platform/system.h"
#include "platform/text/text.h"

namespace platform::sim {

std::vector<WindowState> SimApplication::windows() const {
    ++windowListReads;
    auto states = testWindows;
    auto& system = System::current();
    // Either simulation may be absent from the current system; its windows are then left out.
    if (auto* titled = system.find<SimTitledWindows>())
        for (auto* window : titled->windows())
            states.push_back(window->state());
    if (auto* panels = system.find<SimWindowSystem>())
        for (auto* panel : panels->panels())
            states.push_back({panel->styleMask(), panel->isVisible(), false});
    return states;
}

std::optional<Font> SimFonts::italicVariant(const Font& font) {
    if (!hasItalic)
        return std::nullopt;
    Font italic = font;
    italic.italic = true;
    return italic;
}

// Three code points at size 14 measure 3 * 14 / 2 = 21.
double SimFonts::textWidth(std::string_view text, const Font& font) {
    return static_cast<double>(text::codePointCount(text)) * font.pointSize / 2;
}

} // namespace platform::sim
