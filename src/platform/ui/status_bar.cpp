/*
 * Keeps a status item's state and tells its peer, when one is set, which aspect changed. Setters
 * store the value before reporting, because the report carries only the aspect and not the value.
 * Visibility can change from two sides, the program's and the system's, and both end in the same
 * observer handlers.
 */
#include "platform/ui/status_bar.h"

#include <vector>

#include "platform/system.h"
#include "platform/ui/menu.h"

namespace platform {

void StatusBarButton::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    item_.changed(StatusItemAspect::image);
}

StatusItem::StatusItem(double length, bool hasButton) : length_(length) {
    if (hasButton)
        button_ = std::make_unique<StatusBarButton>(*this);
}

StatusItem::~StatusItem() = default;

void StatusItem::changed(StatusItemAspect aspect) {
    if (peer_)
        peer_->statusItemChanged(aspect);
}

void StatusItem::setMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    changed(StatusItemAspect::menu);
}

void StatusItem::setBehavior(std::uint64_t behavior) {
    behavior_ = behavior;
    changed(StatusItemAspect::behavior);
}

void StatusItem::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    changed(StatusItemAspect::visibility);
    visibilityChanged();
}

// The peer is not told, unlike in setVisible, because this change comes from the system.
void StatusItem::systemSetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    visibilityChanged();
}

void StatusItem::visibilityChanged() {
    // A handler may invalidate observations, its own or others': call the live ones of a copy.
    auto handlers = visibilityHandlers_;
    // The lock keeps a handler alive through its own call, even if it invalidates its observation
    // meanwhile.
    for (auto& weak : handlers)
        if (auto handler = weak.lock())
            (*handler)(ValueChange<bool>{visible_});
    // Expired entries are dropped only here, so they may stay in the list until the next change.
    std::erase_if(visibilityHandlers_, [](auto& weak) { return weak.expired(); });
}

std::unique_ptr<StatusItem::Observation>
StatusItem::observeVisible(std::function<void(ValueChange<bool>)> handler) {
    auto observation = std::make_unique<Observation>();
    observation->handler_ =
        std::make_shared<std::function<void(ValueChange<bool>)>>(std::move(handler));
    // The list holds a weak pointer, which leaves the observation as the handler's lasting owner.
    visibilityHandlers_.push_back(observation->handler_);
    return observation;
}

void StatusItem::Observation::invalidate() {
    handler_.reset();
}

void StatusItem::setPeer(std::unique_ptr<StatusItemPeer> peer) {
    peer_ = std::move(peer);
}

StatusBar& systemStatusBar() {
    return facility<StatusBar>();
}

} // namespace platform
