#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "menu/shortcuts_provider.h"
#include "model/menu_item.h"
#include "platform/clock.h"

namespace menu {

// The last Shortcuts listing, kept for 30 seconds so that the menu opens at once, and the one
// listing in flight. Main thread only.
class ShortcutsCache {
public:
    struct Cached {
        ShortcutsLibrary library;
        platform::SteadyTime loaded; // when the listing finished
    };
    using Completion = std::function<void(const ShortcutsLibrary&)>;

    // The program's cache, made on first use and kept while the system is installed.
    static ShortcutsCache& shared();

    explicit ShortcutsCache(ShortcutsProvider provider = {});
    ~ShortcutsCache();
    ShortcutsCache(const ShortcutsCache&) = delete;
    ShortcutsCache& operator=(const ShortcutsCache&) = delete;

    const std::optional<Cached>& cached() const;
    // Whether a listing is in flight.
    bool isLoading() const;
    // Starts a listing unless one is in flight or the cache is younger than 30 seconds.
    void refreshIfStale();
    // Calls completion on the main thread with the listing in flight, or a new one, once it has
    // finished and been stored.
    void loadLibrary(Completion completion);

    // What the listings run; the program keeps the standard tool.
    ShortcutsProvider provider;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Whether the tree holds a visible Shortcuts item; a hidden item hides everything below it.
bool containsShortcutsItem(const std::vector<model::MenuItem>& items);

} // namespace menu
