#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/panel.h"

namespace platform {

class Menu;
class StatusItem;

// The lengths a status item can ask for besides a width in points.
namespace status_item_length {
inline constexpr double variable = -1;
inline constexpr double square = -2;
} // namespace status_item_length

namespace status_item_behavior {
// The user may take the item out of the bar.
inline constexpr std::uint64_t removalAllowed = 1 << 1;
inline constexpr std::uint64_t terminationOnRemoval = 1 << 2;
} // namespace status_item_behavior

// What the item shows in the bar.
class StatusBarButton {
public:
    explicit StatusBarButton(StatusItem& item) : item_(item) {}
    StatusBarButton(const StatusBarButton&) = delete;
    StatusBarButton& operator=(const StatusBarButton&) = delete;

    // The image's accessibility description is what assistive technology reads for the item.
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    // The appearance the bar draws the button in; none when the system tells none.
    const std::optional<Appearance>& effectiveAppearance() const { return appearance_; }
    // For the system.
    void setEffectiveAppearance(std::optional<Appearance> appearance) {
        appearance_ = std::move(appearance);
    }

private:
    StatusItem& item_;
    std::optional<Image> image_;
    std::optional<Appearance> appearance_;
};

// A change of an observed value; it may carry no new value.
template <class Value>
struct ValueChange {
    std::optional<Value> newValue;
};

// What changed on a status item, for its peer.
enum class StatusItemAspect { image, menu, behavior, visibility };

// Realises a status item on the system.
class StatusItemPeer {
public:
    virtual ~StatusItemPeer() = default;
    virtual void statusItemChanged(StatusItemAspect aspect) = 0;
};

// An item of the status bar: a button with an image and the menu it opens. Made by the
// StatusBar.
class StatusItem {
public:
    StatusItem(double length, bool hasButton);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    double length() const { return length_; }
    // Null when the system gives the item no button.
    StatusBarButton* button() { return button_.get(); }
    const std::shared_ptr<Menu>& menu() const { return menu_; }
    // The menu opens when the item is clicked.
    void setMenu(std::shared_ptr<Menu> menu);
    std::uint64_t behavior() const { return behavior_; }
    void setBehavior(std::uint64_t behavior);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // Calls the handler with each later change of isVisible, from the program or the user,
    // until the observation is invalidated or destroyed.
    class Observation {
    public:
        ~Observation() { invalidate(); }
        void invalidate();

    private:
        friend class StatusItem;
        std::shared_ptr<std::function<void(ValueChange<bool>)>> handler_;
    };
    [[nodiscard]] std::unique_ptr<Observation>
    observeVisible(std::function<void(ValueChange<bool>)> handler);

    // For the system: the user changed the item's visibility.
    void systemSetVisible(bool visible);
    void setPeer(std::unique_ptr<StatusItemPeer> peer);
    StatusItemPeer* peer() const { return peer_.get(); }

private:
    friend class StatusBarButton;
    void changed(StatusItemAspect aspect);
    void visibilityChanged();

    double length_;
    std::unique_ptr<StatusBarButton> button_;
    std::shared_ptr<Menu> menu_;
    std::uint64_t behavior_ = 0;
    bool visible_ = false;
    std::vector<std::weak_ptr<std::function<void(ValueChange<bool>)>>> visibilityHandlers_;
    std::unique_ptr<StatusItemPeer> peer_;
};

// The desktop's bar of status items (the tray). Main thread.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A new item, not yet visible.
    virtual std::shared_ptr<StatusItem> statusItemWithLength(double length) = 0;
    virtual void removeStatusItem(StatusItem& item) = 0;
};

StatusBar& systemStatusBar();

} // namespace platform
