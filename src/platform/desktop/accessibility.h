#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// An element of another application's user interface: the application, a window, a tab, a menu
// or one of its items. Opaque; two references name the same element when isSameElement says so.
class AXElement {
public:
    virtual ~AXElement() = default;
    virtual bool isSame(const AXElement& other) const = 0;
};
using AXElementRef = std::shared_ptr<const AXElement>;
using AXElements = std::vector<AXElementRef>;

// An attribute's value: a text, a Boolean, an integer, an element or an array of elements.
using AXValue = std::variant<std::string, bool, std::int64_t, AXElementRef, AXElements>;

// The names other applications' elements answer to.
namespace ax {
inline constexpr std::string_view windowsAttribute = "AXWindows";
inline constexpr std::string_view mainWindowAttribute = "AXMainWindow";
inline constexpr std::string_view focusedWindowAttribute = "AXFocusedWindow";
inline constexpr std::string_view menuBarAttribute = "AXMenuBar";
inline constexpr std::string_view roleAttribute = "AXRole";
inline constexpr std::string_view subroleAttribute = "AXSubrole";
inline constexpr std::string_view titleAttribute = "AXTitle";
inline constexpr std::string_view valueAttribute = "AXValue";
inline constexpr std::string_view minimizedAttribute = "AXMinimized";
inline constexpr std::string_view childrenAttribute = "AXChildren";
inline constexpr std::string_view identifierAttribute = "AXIdentifier";
inline constexpr std::string_view menuItemMarkCharAttribute = "AXMenuItemMarkChar";

inline constexpr std::string_view applicationRole = "AXApplication";
inline constexpr std::string_view windowRole = "AXWindow";
inline constexpr std::string_view menuRole = "AXMenu";
inline constexpr std::string_view menuItemRole = "AXMenuItem";
inline constexpr std::string_view tabButtonSubrole = "AXTabButton";

inline constexpr std::string_view raiseAction = "AXRaise";
inline constexpr std::string_view pressAction = "AXPress";
} // namespace ax

// Reading and acting on other applications' interfaces. Calls are synchronous; the system bounds
// how long an application that does not answer can hold them. Main thread only.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The element of the application that runs as the process.
    virtual AXElementRef applicationElement(std::int32_t processIdentifier) = 0;
    // The attribute's value; none when the request fails (no such attribute, the element is
    // gone, the application does not answer).
    virtual std::optional<AXValue> copyAttributeValue(const AXElementRef& element,
                                                      std::string_view attribute) = 0;
    // Whether the change was made.
    virtual bool setAttributeValue(const AXElementRef& element, std::string_view attribute,
                                   const AXValue& value) = 0;
    // Whether the action was performed.
    virtual bool performAction(const AXElementRef& element, std::string_view action) = 0;
    // Whether this program may read and act on other applications' windows.
    virtual bool isProcessTrusted() = 0;
    // Whether menu items name the action they send in their "AXIdentifier" ("zoomAll:"), so that
    // a Window menu is known by its items' actions. Where they do not, it is known by the titles
    // of the application's windows among its items.
    virtual bool menuItemsNameTheirActions() const { return true; }
};

Accessibility& accessibility();

bool isSameElement(const AXElementRef& a, const AXElementRef& b);

// Typed reads: an attribute counts only when the request succeeds with a value of the type.
std::optional<std::string> copyStringAttribute(const AXElementRef& element,
                                               std::string_view attribute);
std::optional<bool> copyBooleanAttribute(const AXElementRef& element, std::string_view attribute);
std::optional<std::int64_t> copyIntegerAttribute(const AXElementRef& element,
                                                 std::string_view attribute);
AXElementRef copyElementAttribute(const AXElementRef& element, std::string_view attribute);
std::optional<AXElements> copyElementsAttribute(const AXElementRef& element,
                                                std::string_view attribute);

} // namespace platform
