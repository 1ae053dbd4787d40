#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/key_equivalent.h"
#include "model/menu_item.h"
#include "platform/input/hot_keys.h"
#include "platform/text/text.h"
#include "platform/text/url.h"
#include "platform/text/uuid.h"

namespace model {

// File URLs in the order of their file-system paths as plain text: code points of the
// normalised path, not localized, upper case before lower case; then the path's bytes and the
// URL text, so that distinct URLs stay apart. Other URLs come after file URLs.
struct FilePathOrder {
    bool operator()(const platform::Url& a, const platform::Url& b) const;
};

// Files whose names carry a shortcut.
using FileHotkeyMap = std::map<platform::Url, KeyEquivalentSpec, FilePathOrder>;
// The map of the pairs, where a later pair for the same file replaces an earlier one: what
// inserting them one by one gives, with fewer comparisons of paths.
FileHotkeyMap makeFileHotkeyMap(std::vector<std::pair<platform::Url, KeyEquivalentSpec>> pairs);

// Glyph texts of the shortcuts taken so far in one registration pass.
using TakenShortcuts = std::unordered_set<std::string, platform::text::Hash, platform::text::Equal>;

// Turns the shortcuts of menu items and files into system-wide hot keys and hands the target of
// a pressed one to onTrigger. Every reload starts from nothing. Main thread only.
class HotkeyCenter {
public:
    // What a hot key opens: a menu item (by id) or a file.
    struct Target {
        std::variant<platform::Uuid, platform::Url> value;

        static Target item(platform::Uuid id) { return Target{id}; }
        static Target file(platform::Url url) { return Target{std::move(url)}; }
        const platform::Uuid* itemID() const { return std::get_if<platform::Uuid>(&value); }
        const platform::Url* fileURL() const { return std::get_if<platform::Url>(&value); }

        friend bool operator==(const Target&, const Target&) = default;
        std::size_t hash() const;
        struct Hash {
            std::size_t operator()(const Target& target) const { return target.hash(); }
        };
    };

    // A shortcut that was not registered, with its glyph text and why.
    struct Conflict {
        enum class Reason {
            taken,   // an earlier item or file has the same glyph text
            refused, // another program or the system holds the combination
            noKey,   // no key types it on this layout (or the key name is unknown)
        };
        Target target;
        std::string shortcut;
        Reason reason = Reason::taken;

        friend bool operator==(const Conflict& a, const Conflict& b);
        std::size_t hash() const;
        struct Hash {
            std::size_t operator()(const Conflict& conflict) const { return conflict.hash(); }
        };
    };
    using Conflicts = std::unordered_set<Conflict, Conflict::Hash>;

    struct Registration {
        platform::HotKeyRef ref;
        Target target;
    };

    // The signature half of every hot-key identifier the program registers.
    static constexpr std::uint32_t signature = platform::fourCharCode("PDRV");

    HotkeyCenter() = default;
    // The conflicts index points into the conflict set.
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // The one centre of the run, made on first use.
    static HotkeyCenter& shared();

    // Set by their owners; setting them does nothing until reload().
    std::function<void(Target)> onTrigger;
    std::vector<MenuItem> menuItems;
    FileHotkeyMap fileHotkeys;

    const Conflicts& conflicts() const { return conflicts_; }
    // The conflict of a target, found without going through them all; none when it has none.
    const Conflict* conflictOf(const Target& target) const;
    const std::map<std::uint32_t, Registration>& registrations() const { return registrations_; }
    std::uint32_t nextHotKeyID() const { return nextHotKeyID_; }
    bool hasEventHandler() const { return eventHandler_.has_value(); }

    // Unregisters everything, then registers the menu items' shortcuts and then the files'.
    void reload();
    void unregisterAll();
    void registerShortcut(const KeyEquivalentSpec& shortcut, const Target& target);
    void registerMenuItemShortcuts(const std::vector<MenuItem>& items, TakenShortcuts& taken);
    void dispatchHotKey(std::uint32_t id);

private:
    void addConflict(Conflict conflict);

    Conflicts conflicts_;
    // Each target's conflict among conflicts_, whose elements stay where they are until cleared.
    std::unordered_map<Target, const Conflict*, Target::Hash> conflictsByTarget_;
    std::map<std::uint32_t, Registration> registrations_;
    std::optional<platform::HotKeyHandlerRef> eventHandler_;
    std::uint32_t nextHotKeyID_ = 1;
};

// Called by the hot-key facility on a press: dispatches the id on the shared centre.
void hotKeyEventHandler(platform::HotKeyID hotKeyID);

} // namespace model
