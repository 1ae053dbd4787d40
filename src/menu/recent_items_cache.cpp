/*
 * Keeps the latest result of each scope and lets callers that want the same scope share one query.
 * Refreshing posts a load to the main queue, loading joins or starts a query, and the provider's
 * answer is stored before the waiting callers hear of it. Posted tasks and query callbacks hold
 * the shared state weakly, so they do nothing once the cache is gone.
 */
#include "menu/recent_items_cache.h"

#include "model/preferences.h"
#include "platform/main_queue.h"
#include "platform/system.h"

namespace menu {

struct RecentItemsCache::State : std::enable_shared_from_this<State> {
    std::map<Scope, Cached> cached;
    // The queries in flight: who waits for each.
    std::map<Scope, std::vector<Completion>> queries;

    void load(Scope scope, Completion completion) {
        // A caller that joins gets the result for the limit the running query was started with,
        // even if the preference has changed since.
        if (auto it = queries.find(scope); it != queries.end()) {
            it->second.push_back(std::move(completion));
            return;
        }
        auto limit = model::Preferences::shared().recentItemsLimit();
        // The caller must be registered before the query starts, because a query that fails to
        // start answers inside the call below.
        queries[scope].push_back(std::move(completion));
        std::weak_ptr<State> weak = weak_from_this();
        RecentItemsProvider::recentItems(
            scope, limit, [weak, scope, limit](std::vector<DynamicEntry> entries) {
                auto state = weak.lock();
                if (!state)
                    return;
                // The waiting list is taken out and its entry erased before anyone is called, so a
                // completion that loads the same scope again starts a new query instead of growing
                // the list being walked.
                auto waiting = std::move(state->queries[scope]);
                state->queries.erase(scope);
                state->cached[scope] = Cached{entries, platform::steadyNow(), limit};
                for (auto& completion : waiting)
                    if (completion)
                        completion(entries);
            });
    }
};

RecentItemsCache& RecentItemsCache::shared() {
    return platform::System::current().sharedInstance<RecentItemsCache>(
        [] { return std::make_unique<RecentItemsCache>(); });
}

RecentItemsCache::RecentItemsCache() : state_(std::make_shared<State>()) {}

RecentItemsCache::~RecentItemsCache() = default;

std::optional<std::vector<DynamicEntry>> RecentItemsCache::entries(Scope scope) const {
    auto it = state_->cached.find(scope);
    if (it == state_->cached.end())
        return std::nullopt;
    return it->second.entries;
}

const std::map<RecentItemsCache::Scope, RecentItemsCache::Cached>&
RecentItemsCache::cached() const {
    return state_->cached;
}

bool RecentItemsCache::isLoading(Scope scope) const {
    return state_->queries.contains(scope);
}

void RecentItemsCache::refresh(Scope scope) {
    if (state_->queries.contains(scope))
        return;
    // A result 3 seconds old is kept if the limit is unchanged; at 5 seconds, or after the limit
    // goes from 10 to 20, it is loaded again.
    if (auto it = state_->cached.find(scope);
        it != state_->cached.end() &&
        it->second.limit == model::Preferences::shared().recentItemsLimit() &&
        platform::steadyNow() - it->second.loaded < reuseAge)
        return;
    std::weak_ptr<State> weak = state_;
    platform::mainQueue().post([weak, scope] {
        // No query is registered until this task runs, so two quick refreshes post two tasks; load
        // lets the second join a query still running.
        if (auto state = weak.lock())
            state->load(scope, {});
    });
}

void RecentItemsCache::load(Scope scope, Completion completion) {
    state_->load(scope, std::move(completion));
}

void RecentItemsCache::prefetch(const std::vector<model::MenuItem>& items) {
    for (auto& item : items) {
        if (!item.isHidden)
            if (auto scope = RecentItemsProvider::scope(item.kind))
                refresh(*scope);
        prefetch(item.children);
    }
}

} // namespace menu
