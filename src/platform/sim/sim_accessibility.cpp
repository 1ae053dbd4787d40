#include "platform/sim/sim_accessibility.h"

namespace platform::sim {

// A handle on a node; every read hands out new handles, so callers must compare elements with
// isSameElement rather than by pointer.
class SimAccessibility::Element : public AXElement {
public:
    explicit Element(std::uint64_t id) : id(id) {}
    bool isSame(const AXElement& other) const override {
        auto* element = dynamic_cast<const Element*>(&other);
        return element && element->id == id;
    }
    std::uint64_t id;
};

AXElementRef SimAccessibility::handle(std::uint64_t id) const {
    return std::make_shared<Element>(id);
}

// The first call for a process creates its node with the application role; later calls find the
// same id, so their handles compare as the same element.
AXElementRef SimAccessibility::applicationElement(std::int32_t processIdentifier) {
    auto it = applications_.find(processIdentifier);
    if (it == applications_.end()) {
        auto id = nextId_++;
        nodes_[id].process = processIdentifier;
        nodes_[id].attributes["AXRole"] = std::string(ax::applicationRole);
        it = applications_.emplace(processIdentifier, id).first;
    }
    return handle(it->second);
}

AXElementRef SimAccessibility::makeElement(std::int32_t processIdentifier) {
    auto id = nextId_++;
    nodes_[id].process = processIdentifier;
    return handle(id);
}

// Null for a null reference, an element of another implementation or an unknown id. Removed nodes
// are still returned, so callers check the flag themselves.
SimAccessibility::Node* SimAccessibility::node(const AXElementRef& element) {
    auto* sim = dynamic_cast<const Element*>(element.get());
    if (!sim)
        return nullptr;
    auto it = nodes_.find(sim->id);
    return it == nodes_.end() ? nullptr : &it->second;
}

// Replaces element references by new handles with the same id, recursing into a list entry by
// entry. An element reference comes back as an element reference, so the std::get below cannot
// throw. Foreign elements and plain values pass unchanged.
AXValue SimAccessibility::freshHandles(const AXValue& value) const {
    if (auto* element = std::get_if<AXElementRef>(&value)) {
        auto* sim = dynamic_cast<const Element*>(element->get());
        return sim ? handle(sim->id) : *element;
    }
    if (auto* elements = std::get_if<AXElements>(&value)) {
        AXElements copy;
        for (auto& element : *elements)
            copy.push_back(std::get<AXElementRef>(freshHandles(element)));
        return copy;
    }
    return value;
}

std::optional<AXValue> SimAccessibility::copyAttributeValue(const AXElementRef& element,
                                                            std::string_view attribute) {
    ++reads;
    ++readsOf[std::string(attribute)];
    auto* n = node(element);
    if (!n || n->removed || failingProcesses.contains(n->process))
        return std::nullopt;
    auto it = n->attributes.find(attribute);
    if (it == n->attributes.end())
        return std::nullopt;
    return freshHandles(it->second);
}

bool SimAccessibility::setAttributeValue(const AXElementRef& element, std::string_view attribute,
                                         const AXValue& value) {
    requests.push_back({Request::Kind::setAttribute, element, std::string(attribute), value});
    auto* n = node(element);
    if (!n || n->removed || failingProcesses.contains(n->process))
        return false;
    auto it = n->attributes.find(attribute);
    // A change needs an attribute that is already set and a value of the same variant alternative:
    // an element cannot replace a string. A refused change leaves the old value.
    if (it == n->attributes.end() || it->second.index() != value.index())
        return false;
    it->second = value;
    return true;
}

bool SimAccessibility::performAction(const AXElementRef& element, std::string_view action) {
    requests.push_back({Request::Kind::performAction, element, std::string(action), std::nullopt});
    auto* n = node(element);
    return n && !n->removed && !failingProcesses.contains(n->process);
}

void SimAccessibility::set(const AXElementRef& element, std::string_view attribute, AXValue value) {
    if (auto* n = node(element))
        n->attributes[std::string(attribute)] = std::move(value);
}

void SimAccessibility::unset(const AXElementRef& element, std::string_view attribute) {
    if (auto* n = node(element))
        n->attributes.erase(std::string(attribute));
}

void SimAccessibility::removeElement(const AXElementRef& element) {
    if (auto* n = node(element))
        n->removed = true;
}

std::optional<AXValue> SimAccessibility::value(const AXElementRef& element,
                                               std::string_view attribute) const {
    auto* sim = dynamic_cast<const Element*>(element.get());
    if (!sim)
        return std::nullopt;
    auto it = nodes_.find(sim->id);
    if (it == nodes_.end())
        return std::nullopt;
    auto found = it->second.attributes.find(attribute);
    if (found == it->second.attributes.end())
        return std::nullopt;
    return found->second;
}

} // namespace platform::sim
