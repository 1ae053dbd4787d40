#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/ui/graphics.h"
#include "platform/ui/image.h"

namespace platform {

namespace style_mask {
inline constexpr std::uint64_t nonactivatingPanel = 1 << 7;
}

namespace collection_behavior {
inline constexpr std::uint64_t canJoinAllSpaces = 1;
inline constexpr std::uint64_t stationary = 16;
inline constexpr std::uint64_t ignoresCycle = 64;
inline constexpr std::uint64_t fullScreenAuxiliary = 256;
} // namespace collection_behavior

namespace autoresizing_mask {
inline constexpr unsigned widthSizable = 2;
inline constexpr unsigned heightSizable = 16;
} // namespace autoresizing_mask

enum class BackingStore { retained = 0, nonretained = 1, buffered = 2 };
enum class WindowOrderingMode { below = -1, out = 0, above = 1 };
enum class AnimationBehavior { automatic = 0, none = 2 };

inline const std::string accessibilityMenuBarItemRole = "AXMenuBarItem";

struct Appearance {
    std::string name;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};

struct MouseEvent {
    Point locationInWindow;
};

class Panel;

// A view: a rectangle of a panel that draws itself and takes mouse events.
class View {
public:
    explicit View(Rect frame) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    Panel* window() const { return window_; }

    bool needsDisplay() const { return needsDisplay_; }
    // Asks the panel's peer to draw the view again.
    void setNeedsDisplay(bool needsDisplay);

    // Draws into GraphicsContext::current(), in the view's coordinates.
    virtual void drawRect(const Rect& dirtyRect) { (void)dirtyRect; }
    virtual void mouseDown(const MouseEvent&) {}
    virtual void rightMouseDown(const MouseEvent&) {}
    // The pointer came over the view's panel, which takes mouse events.
    virtual void mouseEntered(const MouseEvent&) {}
    virtual bool acceptsFirstMouse(const MouseEvent*) const { return false; }

    virtual bool isAccessibilityElement() const { return false; }
    virtual std::string accessibilityRole() const { return {}; }
    virtual std::string accessibilityLabel() const { return {}; }
    virtual bool accessibilityPerformPress() { return false; }

private:
    friend class Panel;
    Rect frame_;
    unsigned autoresizingMask_ = 0;
    bool needsDisplay_ = false;
    Panel* window_ = nullptr;
};

// A translucent material behind other content; its mask image, when set, limits where it shows.
class VisualEffectView : public View {
public:
    using View::View;
    int material() const { return material_; }
    void setMaterial(int material) { material_ = material; }
    int blendingMode() const { return blendingMode_; }
    void setBlendingMode(int mode) { blendingMode_ = mode; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    bool isEmphasized() const { return emphasized_; }
    void setEmphasized(bool emphasized) { emphasized_ = emphasized; }
    const std::optional<Image>& maskImage() const { return maskImage_; }
    void setMaskImage(std::optional<Image> image);

    void drawRect(const Rect& dirtyRect) override;

private:
    int material_ = 0;
    int blendingMode_ = 0;
    int state_ = 0;
    bool emphasized_ = false;
    std::optional<Image> maskImage_;
};

// What changed on a panel, for its peer.
enum class PanelAspect {
    appearance,
    opaque,
    backgroundColor,
    shadow,
    level,
    collectionBehavior,
    movable,
    hidesOnDeactivate,
    releasedWhenClosed,
    restorable,
    animationBehavior,
    ignoresMouseEvents,
    contentView,
    frame,
    childWindows,
    ordering,
    display,
};

// Realises a panel on the system: a window of the desktop, or a record in the simulation. It
// reads the panel's state when told what changed.
class PanelPeer {
public:
    virtual ~PanelPeer() = default;
    virtual void panelChanged(PanelAspect aspect) = 0;
};

// Makes the peers of panels.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<PanelPeer> makePanelPeer(Panel& panel) = 0;
    // The colour in which the menu bar under the area (screen coordinates) shows its titles.
    virtual Color menuBarTextColor(const Rect& area) = 0;
};

// The system's WindowSystem::menuBarTextColor.
Color menuBarTextColor(const Rect& area);

// A borderless panel: a window of its own on the desktop, at a level, on the Spaces its
// collection behaviour says. Frames are in screen coordinates.
class Panel : public std::enable_shared_from_this<Panel> {
public:
    Panel(Rect contentRect, std::uint64_t styleMask, BackingStore backing, bool defer);
    virtual ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    std::uint64_t styleMask() const { return styleMask_; }
    const std::optional<Appearance>& appearance() const { return appearance_; }
    void setAppearance(std::optional<Appearance> appearance);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool hasShadow);
    int level() const { return level_; }
    void setLevel(int level);
    std::uint64_t collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(std::uint64_t behavior);
    bool isMovable() const { return movable_; }
    void setMovable(bool movable);
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool hides);
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool released);
    bool isRestorable() const { return restorable_; }
    void setRestorable(bool restorable);
    AnimationBehavior animationBehavior() const { return animationBehavior_; }
    void setAnimationBehavior(AnimationBehavior behavior);
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);

    View* contentView() const { return contentView_.get(); }
    void setContentView(std::shared_ptr<View> view);

    Rect frame() const { return frame_; }
    virtual void setFrame(Rect frame, bool display);

    // Child panels move with this one and stay ordered next to it.
    void addChildWindow(const std::shared_ptr<Panel>& child, WindowOrderingMode ordered);
    void removeChildWindow(Panel& child);
    const std::vector<std::shared_ptr<Panel>>& childWindows() const { return children_; }
    Panel* parentWindow() const { return parent_; }
    // Where this panel, as a child, is ordered against its parent.
    WindowOrderingMode orderingInParent() const { return orderingInParent_; }

    // Shows the panel in front without activating the program.
    void orderFrontRegardless();
    void orderOut();
    bool isVisible() const { return visible_; }

    PanelPeer& peer() { return *peer_; }

private:
    void changed(PanelAspect aspect);

    std::uint64_t styleMask_;
    Rect frame_;
    std::optional<Appearance> appearance_;
    bool opaque_ = true;
    Color backgroundColor_ = Color::srgb(0.93, 0.93, 0.93);
    bool hasShadow_ = true;
    int level_ = 0;
    std::uint64_t collectionBehavior_ = 0;
    bool movable_ = true;
    bool hidesOnDeactivate_ = false;
    bool releasedWhenClosed_ = true;
    bool restorable_ = true;
    AnimationBehavior animationBehavior_ = AnimationBehavior::automatic;
    bool ignoresMouseEvents_ = false;
    bool visible_ = false;
    std::shared_ptr<View> contentView_;
    std::vector<std::shared_ptr<Panel>> children_;
    WindowOrderingMode orderingInParent_ = WindowOrderingMode::above;
    Panel* parent_ = nullptr;
    std::unique_ptr<PanelPeer> peer_;
};

// Draws a panel's content (and its background colour when asked) into a canvas of its size.
void drawPanel(Panel& panel, Canvas& canvas, bool withBackground);

// The colour of the selection material.
Color selectionMaterialColor();

} // namespace platform
