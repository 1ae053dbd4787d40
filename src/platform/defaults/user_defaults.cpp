#include "platform/defaults/user_defaults.h"

#include "platform/defaults/defaults_coercion.h"
#include "platform/system.h"

namespace platform {

// The domain must not be null. domain_ is declared before values_, so it is ready when values_ is
// read through it.
UserDefaults::UserDefaults(std::unique_ptr<DefaultsDomain> domain)
    : domain_(std::move(domain)), values_(domain_->read()) {
    // values() dereferences asDictionary() untested, so values_ must hold a dictionary from here
    // on.
    if (!values_.asDictionary())
        values_ = PlistValue::dictionary();
}

// The pointer leads into one of the two layers and lasts only while that entry does; the public
// getters copy or convert at once.
const PlistValue* UserDefaults::find(std::string_view key) const {
    if (auto* value = values_.find(key))
        return value;
    auto it = registered_.find(key);
    return it == registered_.end() ? nullptr : &it->second;
}

std::optional<PlistValue> UserDefaults::objectForKey(std::string_view key) const {
    if (auto* value = find(key))
        return *value;
    return std::nullopt;
}

// A stored value of another type gives none: the lookup has already stopped there and does not go
// on to a registered array.
std::optional<PlistValue::Array> UserDefaults::arrayForKey(std::string_view key) const {
    auto* value = find(key);
    if (!value || !value->asArray())
        return std::nullopt;
    return *value->asArray();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    auto* value = find(key);
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    auto* value = find(key);
    return value && defaultsBool(*value);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto* value = find(key);
    return value ? defaultsInteger(*value) : 0;
}

std::expected<void, Failure> UserDefaults::setObject(PlistValue value, std::string_view key) {
    auto it = values().find(key);
    // Stays empty for a new key, which tells the rollback whether to restore or erase. If 5
    // replaces 3 and the write fails, 3 returns; without an earlier value the key disappears.
    std::optional<PlistValue> previous;
    if (it != values().end()) {
        previous = std::move(it->second);
        it->second = std::move(value);
    } else {
        it = values().emplace(std::string(key), std::move(value)).first;
    }
    if (auto written = domain_->write(values_); !written) {
        if (previous)
            it->second = std::move(*previous);
        else
            values().erase(it);
        return written;
    }
    notifications_.post(userDefaultsDidChangeNotification);
    return {};
}

std::expected<void, Failure> UserDefaults::setBool(bool value, std::string_view key) {
    return setObject(PlistValue::boolean(value), key);
}

std::expected<void, Failure> UserDefaults::setInteger(std::int64_t value, std::string_view key) {
    return setObject(PlistValue::integer(value), key);
}

std::expected<void, Failure> UserDefaults::removeObjectForKey(std::string_view key) {
    auto it = values().find(key);
    if (it == values().end())
        return {};
    auto removed = std::move(*it);
    values().erase(it);
    if (auto written = domain_->write(values_); !written) {
        values().insert_or_assign(std::move(removed.first), std::move(removed.second));
        return written;
    }
    notifications_.post(userDefaultsDidChangeNotification);
    return {};
}

std::expected<std::string, Failure> UserDefaults::keepAside(std::string_view key) {
    auto* value = values_.find(key);
    if (!value)
        return std::unexpected(Failure::cocoa(cocoa::fileNoSuchFile, "nothing is stored"));
    return domain_->keepAside(key, *value);
}

void UserDefaults::registerDefaults(const PlistValue::Dictionary& defaults) {
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

UserDefaults& standardUserDefaults() {
    return facility<UserDefaults>();
}

} // namespace platform
