#include "platform/network/software_update.h"

#include "platform/system.h"

namespace platform {

struct Updater::Observer {
    Property property;
    Handler handler;
};

Updater::Updater() = default;
Updater::~Updater() = default;

std::shared_ptr<void> Updater::observe(Property property, unsigned options, Handler handler) {
    auto observer = std::make_shared<Observer>(Observer{property, std::move(handler)});
    std::erase_if(observers_, [](const std::weak_ptr<Observer>& weak) { return weak.expired(); });
    observers_.push_back(observer);
    if (options & key_value_options::initial)
        observer->handler(*this);
    return observer;
}

void Updater::didChange(Property property) {
    // A handler may end observations or start new ones: call those that were there, still live.
    auto due = observers_;
    for (auto& weak : due)
        if (auto observer = weak.lock(); observer && observer->property == property)
            observer->handler(*this);
}

std::optional<Url> updateFeedURL(std::string_view text) {
    auto url = Url::parseStrict(text);
    if (!url)
        return std::nullopt;
    auto scheme = url->scheme();
    for (auto& c : scheme)
        c = static_cast<char>(c | 0x20);
    if (scheme != "http" && scheme != "https")
        return url;
    // The host is what the authority holds between its user information and its port.
    auto rest = text.substr(scheme.size() + 1);
    if (!rest.starts_with("//"))
        return std::nullopt;
    auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    auto host = authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1)
                                           : authority.substr(0, authority.find(':'));
    if (host.empty() || host == "[]")
        return std::nullopt;
    return url;
}

SoftwareUpdate& softwareUpdate() {
    return facility<SoftwareUpdate>();
}

} // namespace platform
