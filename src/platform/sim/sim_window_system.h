#pragma once

#include <map>
#include <vector>

#include "platform/ui/panel.h"

namespace platform::sim {

class SimWindowSystem;

// Records what a panel asked of the window system.
class SimPanelPeer : public PanelPeer {
public:
    SimPanelPeer(Panel& panel, SimWindowSystem& system);
    ~SimPanelPeer() override;
    void panelChanged(PanelAspect aspect) override;

    int calls(PanelAspect aspect) const;
    std::uint64_t frontOrder() const { return frontOrder_; }

    static SimPanelPeer& of(Panel& panel) { return static_cast<SimPanelPeer&>(panel.peer()); }

private:
    Panel& panel_;
    SimWindowSystem& system_;
    std::map<PanelAspect, int> calls_;
    std::uint64_t frontOrder_ = 0;
};

// Panels in the simulation: which exist and are shown, every call made on them, and clicks
// delivered as the desktop would.
class SimWindowSystem : public WindowSystem {
public:
    std::unique_ptr<PanelPeer> makePanelPeer(Panel& panel) override;
    Color menuBarTextColor(const Rect&) override { return menuBarText; }

    // What menuBarTextColor answers for every bar.
    Color menuBarText = Color::black();

    // Live panels, oldest first.
    const std::vector<Panel*>& panels() const { return panels_; }
    std::vector<Panel*> visiblePanels() const;
    // Calls made on panels since the start or the last reset, in all or of one aspect.
    int callCount() const { return total_; }
    int callCount(PanelAspect aspect) const;
    void resetCounts();
    int panelsCreated() const { return created_; }

    // A click at a point in screen coordinates: the frontmost visible panel there that takes
    // mouse events gets it in its content view. False when no panel takes it.
    bool click(Point location, bool rightButton = false);
    // The pointer comes over a point: the same panel as a click there hears of it. False when
    // no panel takes it.
    bool pointerEnters(Point location);
    // The panel's pixels, as the desktop would show them.
    Bitmap render(Panel& panel, double scale = 1);

private:
    friend class SimPanelPeer;
    Panel* mousePanelAt(Point location) const;
    std::vector<Panel*> panels_;
    std::map<PanelAspect, int> calls_;
    int total_ = 0;
    int created_ = 0;
    std::uint64_t nextFrontOrder_ = 1;
};

} // namespace platform::sim
