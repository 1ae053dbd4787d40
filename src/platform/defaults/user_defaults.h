#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/defaults_domain.h"
#include "platform/notification_center.h"
#include "platform/plist/property_list.h"

namespace platform {

// Posted on UserDefaults::notifications() after every change a set or remove makes.
inline const std::string userDefaultsDidChangeNotification = "UserDefaultsDidChange";

// A user-defaults object: the application's domain, stored through a DefaultsDomain, over a
// registration domain that lives in memory only. Reads look in the application's domain first.
// The typed getters convert as defaults_coercion.h says. Main thread only.
class UserDefaults {
public:
    explicit UserDefaults(std::unique_ptr<DefaultsDomain> domain);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<PlistValue> objectForKey(std::string_view key) const;
    // The value when it has that type; else none.
    std::optional<PlistValue::Array> arrayForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    // false or 0 when the key has no value.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;

    // Each change is written through at once. When the write fails, the domain keeps its
    // previous value, in memory and in storage, and nothing is posted.
    std::expected<void, Failure> setObject(PlistValue value, std::string_view key);
    std::expected<void, Failure> setBool(bool value, std::string_view key);
    std::expected<void, Failure> setInteger(std::int64_t value, std::string_view key);
    std::expected<void, Failure> removeObjectForKey(std::string_view key);
    // Keeps a copy of the value stored under the key where the user can find it (see
    // DefaultsDomain::keepAside) and gives where; the value itself stays.
    std::expected<std::string, Failure> keepAside(std::string_view key);

    // Adds to the registration domain (a key registered again takes the new value). Not stored,
    // not posted.
    void registerDefaults(const PlistValue::Dictionary& defaults);

    NotificationCenter& notifications() { return notifications_; }

private:
    const PlistValue* find(std::string_view key) const;
    PlistValue::Dictionary& values() { return *values_.asDictionary(); }

    std::unique_ptr<DefaultsDomain> domain_;
    PlistValue values_;
    PlistValue::Dictionary registered_;
    NotificationCenter notifications_;
};

// The application's standard user defaults, a facility of the installed system.
UserDefaults& standardUserDefaults();

} // namespace platform
