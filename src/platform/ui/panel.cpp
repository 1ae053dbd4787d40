/*
 * Keeps the state of panels and their views and passes each change on to the system. A setter
 * stores the new value first and then names the changed aspect to the panel's peer, which reads
 * the value back from the panel, so the store has to come before the call. The code also keeps two
 * kinds of link in step: a panel shares ownership of its content view and child panels, while
 * these point back with plain pointers that must be cleared when the link ends. Drawing runs the
 * other way, from drawPanel through the current graphics context into the content view.
 */
#include "platform/ui/panel.h"

#include <algorithm>

#include "platform/system.h"

namespace platform {

// The flag is kept even for a view in no panel; the peer hears only of a true value, so passing
// false just clears the flag.
void View::setNeedsDisplay(bool needsDisplay) {
    needsDisplay_ = needsDisplay;
    if (needsDisplay && window_)
        window_->peer().panelChanged(PanelAspect::display);
}

void VisualEffectView::setMaskImage(std::optional<Image> image) {
    maskImage_ = std::move(image);
    setNeedsDisplay(true);
}

Color menuBarTextColor(const Rect& area) {
    return facility<WindowSystem>().menuBarTextColor(area);
}

Color selectionMaterialColor() {
    return Color::srgb(0.55, 0.65, 0.82, 0.55);
}

void VisualEffectView::drawRect(const Rect&) {
    auto* context = GraphicsContext::current();
    auto* canvas = context ? context->drawingContext() : nullptr;
    if (!canvas)
        return;
    canvas->saveGState();
    // The clip stays in force for later drawing on the canvas, hence the saved and restored state
    // around it. The mask is fitted to the bounds at the canvas's scale.
    if (maskImage_)
        canvas->clipToMask(bounds(), maskImage_->resized(bounds().size(), canvas->scale()));
    canvas->fillRect(bounds(), selectionMaterialColor(), context->compositingOperation);
    canvas->restoreGState();
}

// The peer is the last member declared, so the others hold their starting values when it is made.
// The panel is still under construction then: makePanelPeer must not call shared_from_this() on
// it.
Panel::Panel(Rect contentRect, std::uint64_t styleMask, BackingStore, bool)
    : styleMask_(styleMask), frame_(contentRect),
      peer_(facility<WindowSystem>().makePanelPeer(*this)) {}

Panel::~Panel() {
    for (auto& child : children_)
        child->parent_ = nullptr;
    if (parent_)
        parent_->removeChildWindow(*this);
    // Others may share the view and outlive the panel, so its pointer back is cleared.
    if (contentView_)
        contentView_->window_ = nullptr;
    // Ends the peer while the panel's other members still exist for it to read.
    peer_.reset();
}

void Panel::changed(PanelAspect aspect) {
    peer_->panelChanged(aspect);
}

void Panel::setAppearance(std::optional<Appearance> appearance) {
    appearance_ = std::move(appearance);
    changed(PanelAspect::appearance);
}

void Panel::setOpaque(bool opaque) {
    opaque_ = opaque;
    changed(PanelAspect::opaque);
}

void Panel::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    changed(PanelAspect::backgroundColor);
}

void Panel::setHasShadow(bool hasShadow) {
    hasShadow_ = hasShadow;
    changed(PanelAspect::shadow);
}

void Panel::setLevel(int level) {
    level_ = level;
    changed(PanelAspect::level);
}

void Panel::setCollectionBehavior(std::uint64_t behavior) {
    collectionBehavior_ = behavior;
    changed(PanelAspect::collectionBehavior);
}

void Panel::setMovable(bool movable) {
    movable_ = movable;
    changed(PanelAspect::movable);
}

void Panel::setHidesOnDeactivate(bool hides) {
    hidesOnDeactivate_ = hides;
    changed(PanelAspect::hidesOnDeactivate);
}

void Panel::setReleasedWhenClosed(bool released) {
    releasedWhenClosed_ = released;
    changed(PanelAspect::releasedWhenClosed);
}

void Panel::setRestorable(bool restorable) {
    restorable_ = restorable;
    changed(PanelAspect::restorable);
}

void Panel::setAnimationBehavior(AnimationBehavior behavior) {
    animationBehavior_ = behavior;
    changed(PanelAspect::animationBehavior);
}

void Panel::setIgnoresMouseEvents(bool ignores) {
    ignoresMouseEvents_ = ignores;
    changed(PanelAspect::ignoresMouseEvents);
}

// The old view is detached before the new one is attached, so setting the same view again leaves
// it attached. Null leaves the panel without content.
void Panel::setContentView(std::shared_ptr<View> view) {
    if (contentView_)
        contentView_->window_ = nullptr;
    contentView_ = std::move(view);
    if (contentView_) {
        contentView_->window_ = this;
        contentView_->setFrame({0, 0, frame_.width, frame_.height});
    }
    changed(PanelAspect::contentView);
}

// The view's frame is relative to the panel: a panel at (100, 50) sized 300 by 200 gives its view
// (0, 0, 300, 200).
void Panel::setFrame(Rect frame, bool display) {
    frame_ = frame;
    // The content view fills the panel whatever its own resizing mask says.
    if (contentView_)
        contentView_->setFrame({0, 0, frame.width, frame.height});
    changed(PanelAspect::frame);
    if (display && contentView_)
        contentView_->setNeedsDisplay(true);
}

void Panel::addChildWindow(const std::shared_ptr<Panel>& child, WindowOrderingMode ordered) {
    if (!child || child.get() == this)
        return;
    // A panel has one parent at most. Adding a present child again takes it out first, so it is
    // listed once, now at the end.
    if (child->parent_)
        child->parent_->removeChildWindow(*child);
    child->parent_ = this;
    child->orderingInParent_ = ordered;
    children_.push_back(child);
    // A child shows with its visible parent.
    if (visible_ && !child->visible_) {
        child->visible_ = true;
        child->changed(PanelAspect::ordering);
    }
    changed(PanelAspect::childWindows);
}

void Panel::removeChildWindow(Panel& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::shared_ptr<Panel>& c) { return c.get() == &child; });
    if (it == children_.end())
        return;
    // Keeps the child alive until its peer has heard of the change.
    auto keep = *it;
    // The list and the parent pointer are both updated before the peer is told, so it never reads
    // a half-removed child.
    children_.erase(it);
    child.parent_ = nullptr;
    changed(PanelAspect::childWindows);
}

void Panel::orderFrontRegardless() {
    visible_ = true;
    changed(PanelAspect::ordering);
    // Reaches direct children only, and those already visible are not announced again.
    for (auto& child : children_)
        if (!child->visible_) {
            child->visible_ = true;
            child->changed(PanelAspect::ordering);
        }
}

void Panel::orderOut() {
    visible_ = false;
    changed(PanelAspect::ordering);
}

void drawPanel(Panel& panel, Canvas& canvas, bool withBackground) {
    Rect bounds{0, 0, panel.frame().width, panel.frame().height};
    // Copy replaces the canvas's pixels, alpha included, so a translucent background does not
    // blend with what was there.
    if (withBackground)
        canvas.fillRect(bounds, panel.backgroundColor(), CompositingOperation::copy);
    auto* view = panel.contentView();
    if (!view)
        return;
    GraphicsContext context(&canvas);
    GraphicsContext::Scope scope(context);
    view->drawRect(view->bounds());
}

} // namespace platform
