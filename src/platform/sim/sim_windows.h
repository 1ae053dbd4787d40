#pragma once

#include <map>
#include <vector>

#include "platform/ui/window.h"

namespace platform::sim {

class SimTitledWindows;

// Records what a titled window asked of the system. Showing, hiding and closing post the
// window notifications, as the desktop's system does.
class SimWindowPeer : public WindowPeer {
public:
    SimWindowPeer(Window& window, SimTitledWindows& system);
    ~SimWindowPeer() override;
    void windowChanged(WindowAspect aspect) override;

    int calls(WindowAspect aspect) const;
    static SimWindowPeer* of(const Window& window);

private:
    Window& window_;
    SimTitledWindows& system_;
    std::map<WindowAspect, int> calls_;
};

// The program's titled windows in the simulation.
class SimTitledWindows : public TitledWindowSystem {
public:
    std::unique_ptr<WindowPeer> makeWindowPeer(Window& window) override;

    // Live windows, oldest first.
    const std::vector<Window*>& windows() const { return windows_; }
    int windowsCreated() const { return created_; }

    // The user closes or minimises the window with its title-bar buttons, or restores it.
    void userCloses(Window& window);
    void userMinimizes(Window& window);
    void userRestores(Window& window);

private:
    friend class SimWindowPeer;
    std::vector<Window*> windows_;
    std::map<const Window*, SimWindowPeer*> peers_;
    int created_ = 0;
};

} // namespace platform::sim
