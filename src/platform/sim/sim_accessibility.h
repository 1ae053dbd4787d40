#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/accessibility.h"

namespace platform::sim {

// Accessibility trees per process, written by the test. An attribute that was never set is
// unreadable; a value of another type than the caller expects is a mistyped attribute. Every
// request about a process of failingProcesses fails, and so does every request about an element
// the test removed. Actions and changes are recorded in order.
class SimAccessibility : public Accessibility {
public:
    AXElementRef applicationElement(std::int32_t processIdentifier) override;
    std::optional<AXValue> copyAttributeValue(const AXElementRef& element,
                                              std::string_view attribute) override;
    bool setAttributeValue(const AXElementRef& element, std::string_view attribute,
                           const AXValue& value) override;
    bool performAction(const AXElementRef& element, std::string_view action) override;
    bool isProcessTrusted() override { return trusted; }
    bool menuItemsNameTheirActions() const override { return namesActions; }

    // A new element in the process's tree.
    AXElementRef makeElement(std::int32_t processIdentifier);
    void set(const AXElementRef& element, std::string_view attribute, AXValue value);
    void unset(const AXElementRef& element, std::string_view attribute);
    // The element no longer answers.
    void removeElement(const AXElementRef& element);
    // The element's value as the test last set it or a change left it.
    std::optional<AXValue> value(const AXElementRef& element, std::string_view attribute) const;

    struct Request {
        enum class Kind { setAttribute, performAction };
        Kind kind;
        AXElementRef element;
        std::string name;
        std::optional<AXValue> value;
    };
    // Changes and actions asked for, in order, those that failed included.
    std::vector<Request> requests;
    std::set<std::int32_t> failingProcesses;
    bool trusted = true;
    bool namesActions = true;
    int reads = 0;
    // The reads of each attribute, by name.
    std::map<std::string, int, std::less<>> readsOf;

private:
    struct Node {
        std::int32_t process = 0;
        bool removed = false;
        std::map<std::string, AXValue, std::less<>> attributes;
    };
    class Element;
    Node* node(const AXElementRef& element);
    AXElementRef handle(std::uint64_t id) const;
    AXValue freshHandles(const AXValue& value) const;

    std::map<std::uint64_t, Node> nodes_;
    std::map<std::int32_t, std::uint64_t> applications_;
    std::uint64_t nextId_ = 1;
};

} // namespace platform::sim
