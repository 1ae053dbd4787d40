/*
 * Keeps the latest library listing and lets callers share one background run of the tool. The
 * optional query is both the in-flight mark and the list of waiting completions: loadLibrary fills
 * it, and the block posted back to the main queue empties it, stores the result and answers the
 * callers. The worker carries a copy of the provider and a weak pointer that is locked on the main
 * queue, so the state needs no mutex.
 */
#include "menu/shortcuts_cache.h"

#include <vector>

#include "platform/main_queue.h"
#include "platform/system.h"

namespace menu {

namespace {
constexpr auto cacheAge = std::chrono::seconds(30);
}

struct ShortcutsCache::State {
    std::optional<Cached> cached;
    // The listing in flight: the callers waiting for it. Empty when idle.
    std::optional<std::vector<Completion>> query;
};

ShortcutsCache& ShortcutsCache::shared() {
    return platform::System::current().sharedInstance<ShortcutsCache>(
        [] { return std::make_unique<ShortcutsCache>(); });
}

ShortcutsCache::ShortcutsCache(ShortcutsProvider provider)
    : provider(std::move(provider)), state_(std::make_shared<State>()) {}

ShortcutsCache::~ShortcutsCache() = default;

const std::optional<ShortcutsCache::Cached>& ShortcutsCache::cached() const {
    return state_->cached;
}

bool ShortcutsCache::isLoading() const {
    return state_->query.has_value();
}

void ShortcutsCache::refreshIfStale() {
    if (state_->query)
        return;
    // A listing that ended in a failure text is stored and ages like a good one. At exactly 30
    // seconds a new one starts.
    if (state_->cached && platform::steadyNow() - state_->cached->loaded < cacheAge)
        return;
    loadLibrary({});
}

void ShortcutsCache::loadLibrary(Completion completion) {
    if (state_->query) {
        state_->query->push_back(std::move(completion));
        return;
    }
    state_->query.emplace().push_back(std::move(completion));
    std::weak_ptr<State> weak = state_;
    platform::background().run([weak, provider = provider] {
        auto library = provider.listLibrary();
        platform::mainQueue().post([weak, library = std::move(library)] {
            auto state = weak.lock();
            if (!state)
                return;
            // The list is moved out and the query reset before the completions run, so one that
            // calls loadLibrary starts a new listing instead of growing the vector being walked.
            auto waiting = std::move(*state->query);
            state->query.reset();
            state->cached = Cached{library, platform::steadyNow()};
            for (auto& completion : waiting)
                if (completion)
                    completion(library);
        });
    });
}

bool containsShortcutsItem(const std::vector<model::MenuItem>& items) {
    for (const auto& item : items) {
        if (item.isHidden)
            continue;
        if (item.kind == model::MenuItemKind::shortcuts || containsShortcutsItem(item.children))
            return true;
    }
    return false;
}

} // namespace menu
