/*
 * Adds typed reads and element comparison to the installed Accessibility facility. The typed reads
 * share copyTyped, which turns a null element, a failed request and a value of another type into
 * the same empty answer, so the result of one read can be passed to the next untested.
 */
#include "platform/desktop/accessibility.h"

#include "platform/system.h"

namespace platform {

namespace {
// T must be one of the AXValue alternatives. The match is exact, with no conversion: an integer 1
// does not read as true.
template <class T>
std::optional<T> copyTyped(const AXElementRef& element, std::string_view attribute) {
    if (!element)
        return std::nullopt;
    auto value = accessibility().copyAttributeValue(element, attribute);
    if (!value)
        return std::nullopt;
    if (auto* typed = std::get_if<T>(&*value))
        return std::move(*typed);
    return std::nullopt;
}
} // namespace

Accessibility& accessibility() {
    return facility<Accessibility>();
}

// Null matches nothing, not even another null. Equal pointers settle the question without calling
// isSame.
bool isSameElement(const AXElementRef& a, const AXElementRef& b) {
    if (!a || !b)
        return false;
    return a == b || a->isSame(*b);
}

std::optional<std::string> copyStringAttribute(const AXElementRef& element,
                                               std::string_view attribute) {
    return copyTyped<std::string>(element, attribute);
}

std::optional<bool> copyBooleanAttribute(const AXElementRef& element, std::string_view attribute) {
    return copyTyped<bool>(element, attribute);
}

std::optional<std::int64_t> copyIntegerAttribute(const AXElementRef& element,
                                                 std::string_view attribute) {
    return copyTyped<std::int64_t>(element, attribute);
}

AXElementRef copyElementAttribute(const AXElementRef& element, std::string_view attribute) {
    auto value = copyTyped<AXElementRef>(element, attribute);
    return value ? *value : nullptr;
}

std::optional<AXElements> copyElementsAttribute(const AXElementRef& element,
                                                std::string_view attribute) {
    auto value = copyTyped<AXElements>(element, attribute);
    // Null entries are dropped, so callers can dereference what remains. An array left empty is
    // still a successful read, unlike none.
    if (value)
        std::erase(*value, nullptr);
    return value;
}

} // namespace platform
