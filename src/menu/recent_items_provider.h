#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "menu/dynamic_entry.h"
#include "model/menu_item_kind.h"
#include "platform/files/metadata_query.h"
#include "platform/main_queue.h"

namespace menu {

// What the user opened in the last 30 days, newest first, from the metadata index. Main thread
// only.
struct RecentItemsProvider {
    RecentItemsProvider() = delete;

    enum class Scope { all, applications, folders, documents };
    using Completion = std::function<void(std::vector<DynamicEntry>)>;

    // The scope of a recent-items kind; none for other kinds.
    static std::optional<Scope> scope(const model::MenuItemKind& kind);
    // The query text of the scope, and the predicate made from it.
    static const char* queryString(Scope scope);
    static platform::MetadataPredicate predicate(Scope scope);

    // Runs one query and calls the completion, on the main thread, with at most limit entries,
    // newest first.
    static void recentItems(Scope scope, std::int64_t limit, Completion completion);

    // One run of one metadata query. It lives from its start until it finishes: the observer of
    // the finished gathering holds it.
    class Query : public std::enable_shared_from_this<Query> {
    public:
        static std::shared_ptr<Query> init(Scope scope, std::int64_t limit);
        ~Query();

        void start(Completion completion);
        void didFinishGathering();
        std::vector<DynamicEntry> collectResults() const;
        // Ends the query and calls the completion; only the first call does anything.
        void finish(std::vector<DynamicEntry> entries);

        // A query still gathering this long after its start finishes with no entries.
        static constexpr auto gatheringBound = std::chrono::seconds(10);

        std::shared_ptr<platform::MetadataQuery> query;
        std::int64_t limit = 0;
        std::shared_ptr<void> observer;
        std::optional<Completion> continuation;

    private:
        Query() = default;
        std::unique_ptr<platform::Timer> bound_;
    };
};

} // namespace menu
