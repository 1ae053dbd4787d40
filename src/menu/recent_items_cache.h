#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "menu/recent_items_provider.h"
#include "model/menu_item.h"
#include "platform/clock.h"

namespace menu {

// The latest recent-items result of every scope, and the one query per scope in flight, so that
// a recent-items submenu usually opens with rows at once. Main thread only.
class RecentItemsCache {
public:
    using Scope = RecentItemsProvider::Scope;
    using Completion = std::function<void(const std::vector<DynamicEntry>&)>;

    struct Cached {
        std::vector<DynamicEntry> entries;
        platform::SteadyTime loaded; // when the query finished
        std::int64_t limit = 0;      // the limit it was started with
    };

    // A result younger than this, fetched with the current limit, is reused.
    static constexpr auto reuseAge = std::chrono::seconds(5);

    // The program's cache, made on first use and kept while the system is installed.
    static RecentItemsCache& shared();

    RecentItemsCache();
    ~RecentItemsCache();
    RecentItemsCache(const RecentItemsCache&) = delete;
    RecentItemsCache& operator=(const RecentItemsCache&) = delete;

    // The cached entries of the scope, whatever their age; none before its first result.
    std::optional<std::vector<DynamicEntry>> entries(Scope scope) const;
    const std::map<Scope, Cached>& cached() const;
    // Whether a query of the scope is in flight.
    bool isLoading(Scope scope) const;

    // Starts a load of the scope in a main-queue task unless a query runs or the cached result
    // is fresh; returns at once.
    void refresh(Scope scope);
    // Calls completion with the result of the query in flight, or of a new one, once it has
    // finished and been stored.
    void load(Scope scope, Completion completion);
    // Refreshes every scope that a visible recent-items item of the tree uses (items inside
    // hidden submenus included).
    void prefetch(const std::vector<model::MenuItem>& items);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace menu
