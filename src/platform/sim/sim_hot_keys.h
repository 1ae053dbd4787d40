#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/input/hot_keys.h"

namespace platform::sim {

// A hot-key registry in the process. A test can make it refuse combinations, as if another
// program held them, and press registered combinations.
class SimHotKeys : public HotKeys {
public:
    struct Registered {
        std::uint16_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id;
        friend bool operator==(const Registered&, const Registered&) = default;
    };

    HotKeyHandlerRef installHandler(Handler handler) override;
    std::expected<HotKeyRef, Failure> registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                     HotKeyID id) override;
    void unregisterHotKey(HotKeyRef ref) override;

    // Another program holds the combination from now on (refuse) or no longer (allow).
    void refuse(std::uint16_t keyCode, std::uint32_t modifiers);
    void allow(std::uint16_t keyCode, std::uint32_t modifiers);
    // The user presses the combination: the handlers get its identifier when it is registered.
    // Returns whether it was.
    bool press(std::uint16_t keyCode, std::uint32_t modifiers);
    // A press event carrying any identifier, registered or not.
    void deliver(HotKeyID id);

    // The hot keys registered now, oldest first.
    std::vector<Registered> registered() const;
    std::size_t handlerCount() const { return handlers_.size(); }

private:
    using Combination = std::pair<std::uint16_t, std::uint32_t>;
    std::map<std::uint64_t, Registered> registered_;
    HotKeyHandlers handlers_;
    std::set<Combination> refused_;
    std::uint64_t nextRef_ = 1;
};

} // namespace platform::sim
