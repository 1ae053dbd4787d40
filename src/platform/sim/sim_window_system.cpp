/*
 * Stands in for the window system by keeping a list of live panels and counting what is asked of
 * them. Each panel's peer enters it in the list, reports its changes to the shared counters and
 * takes it out again on destruction. Clicks and pointer moves pick a target panel from that list
 * by level and front order, then go straight to its content view.
 */
#include "platform/sim/sim_window_system.h"

#include <algorithm>
#include <cmath>

namespace platform::sim {

SimPanelPeer::SimPanelPeer(Panel& panel, SimWindowSystem& system) : panel_(panel), system_(system) {
    system_.panels_.push_back(&panel_);
    ++system_.created_;
}

SimPanelPeer::~SimPanelPeer() {
    // The list holds bare pointers, so the entry must go with the peer, or later lookups would
    // touch a dead panel.
    std::erase(system_.panels_, &panel_);
}

void SimPanelPeer::panelChanged(PanelAspect aspect) {
    ++calls_[aspect];
    ++system_.calls_[aspect];
    ++system_.total_;
    // Only an ordering call on a visible panel takes a new number. If A is shown, then B, they get
    // 1 and 2; ordering A again gives it 3 and puts it in front of B. Hiding leaves the old number
    // in place.
    if (aspect == PanelAspect::ordering && panel_.isVisible())
        frontOrder_ = system_.nextFrontOrder_++;
}

int SimPanelPeer::calls(PanelAspect aspect) const {
    auto it = calls_.find(aspect);
    return it == calls_.end() ? 0 : it->second;
}

std::unique_ptr<PanelPeer> SimWindowSystem::makePanelPeer(Panel& panel) {
    return std::make_unique<SimPanelPeer>(panel, *this);
}

std::vector<Panel*> SimWindowSystem::visiblePanels() const {
    std::vector<Panel*> visible;
    for (auto* panel : panels_)
        if (panel->isVisible())
            visible.push_back(panel);
    return visible;
}

int SimWindowSystem::callCount(PanelAspect aspect) const {
    auto it = calls_.find(aspect);
    return it == calls_.end() ? 0 : it->second;
}

// The counts kept by each peer, the number of panels created and the front order carry on
// unchanged.
void SimWindowSystem::resetCounts() {
    calls_.clear();
    total_ = 0;
}

Panel* SimWindowSystem::mousePanelAt(Point location) const {
    Panel* target = nullptr;
    for (auto* panel : panels_) {
        if (!panel->isVisible() || !panel->frame().contains(location))
            continue;
        // A higher level wins whatever the front order, which only decides between equal levels.
        // If both are equal, the older panel stays the target, since the list runs oldest first.
        if (!target || panel->level() > target->level() ||
            (panel->level() == target->level() &&
             SimPanelPeer::of(*panel).frontOrder() > SimPanelPeer::of(*target).frontOrder()))
            target = panel;
    }
    // A panel that ignores the mouse lets the pointer through to what lies below it.
    if (!target || target->ignoresMouseEvents() || !target->contentView())
        return nullptr;
    return target;
}

bool SimWindowSystem::pointerEnters(Point location) {
    auto* target = mousePanelAt(location);
    if (!target)
        return false;
    // Holds a share in the panel, so that a handler that drops it does not destroy it during the
    // call.
    auto keep = target->shared_from_this();
    target->contentView()->mouseEntered(
        {{location.x - target->frame().x, location.y - target->frame().y}});
    return true;
}

bool SimWindowSystem::click(Point location, bool rightButton) {
    auto* target = mousePanelAt(location);
    if (!target)
        return false;
    // Screen coordinates become panel coordinates: with the frame's origin at (100, 200), a click
    // at (130, 250) arrives as (30, 50).
    MouseEvent event{{location.x - target->frame().x, location.y - target->frame().y}};
    // The press may drop the panel; keep it until the event is handled.
    auto keep = target->shared_from_this();
    if (rightButton)
        target->contentView()->rightMouseDown(event);
    else
        target->contentView()->mouseDown(event);
    return true;
}

Bitmap SimWindowSystem::render(Panel& panel, double scale) {
    // Sizes round to the nearest pixel, halves upwards: a width of 33 at scale 1.5 is 49.5 and
    // gives 50 pixels.
    Bitmap bitmap(static_cast<int>(std::lround(panel.frame().width * scale)),
                  static_cast<int>(std::lround(panel.frame().height * scale)));
    Canvas canvas(bitmap, scale);
    drawPanel(panel, canvas, true);
    return bitmap;
}

} // namespace platform::sim
