/*
 * Keeps an in-process table of hot keys, numbered in the order they were registered, next to a set
 * of combinations to refuse. Registration checks both before it adds an entry; a press looks for
 * the combination in the table and hands the entry's identifier to the installed handlers.
 * Refusing a combination affects later registrations, so an entry already in the table still
 * answers presses.
 */
#include "platform/sim/sim_hot_keys.h"

#include <algorithm>

namespace platform::sim {

namespace {

constexpr std::uint32_t knownModifiers = hot_key_modifier::command | hot_key_modifier::shift |
                                         hot_key_modifier::option | hot_key_modifier::control;

Failure hotKeyFailure(long code, std::string description) {
    return Failure{osStatusErrorDomain, code, std::move(description)};
}

} // namespace

HotKeyHandlerRef SimHotKeys::installHandler(Handler handler) {
    return handlers_.install(std::move(handler));
}

std::expected<HotKeyRef, Failure> SimHotKeys::registerHotKey(std::uint16_t keyCode,
                                                             std::uint32_t modifiers, HotKeyID id) {
    // Key codes run from 0 to 127. One modifier bit outside the four known ones is enough to
    // reject the request.
    if (keyCode > 127 || (modifiers & ~knownModifiers) != 0)
        return std::unexpected(hotKeyFailure(hot_key_error::invalid, "Not a hot key."));
    bool held = refused_.contains({keyCode, modifiers}) ||
                std::ranges::any_of(registered_, [&](const auto& entry) {
                    return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
                });
    if (held)
        return std::unexpected(
            hotKeyFailure(hot_key_error::exists, "The hot key is already registered."));
    // References count up from 1 and are not reused, so the map's key order is also the order of
    // registration, which registered() depends on.
    auto ref = nextRef_++;
    registered_[ref] = Registered{keyCode, modifiers, id};
    return HotKeyRef{ref};
}

void SimHotKeys::unregisterHotKey(HotKeyRef ref) {
    registered_.erase(static_cast<std::uint64_t>(ref));
}

void SimHotKeys::refuse(std::uint16_t keyCode, std::uint32_t modifiers) {
    refused_.insert({keyCode, modifiers});
}

void SimHotKeys::allow(std::uint16_t keyCode, std::uint32_t modifiers) {
    refused_.erase({keyCode, modifiers});
}

bool SimHotKeys::press(std::uint16_t keyCode, std::uint32_t modifiers) {
    for (const auto& [ref, entry] : registered_) {
        if (entry.keyCode == keyCode && entry.modifiers == modifiers) {
            // The loop ends right after this call, so a handler may unregister this very key
            // without upsetting the iteration.
            deliver(entry.id);
            return true;
        }
    }
    return false;
}

void SimHotKeys::deliver(HotKeyID id) {
    handlers_.deliver(id);
}

std::vector<SimHotKeys::Registered> SimHotKeys::registered() const {
    std::vector<Registered> result;
    for (const auto& [ref, entry] : registered_)
        result.push_back(entry);
    return result;
}

} // namespace platform::sim
