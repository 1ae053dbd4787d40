/*
 * Asks the system's metadata index for recently used items and turns the results into menu
 * entries. Each request gets its own Query, which is configured, started and then ended through
 * finish, whether gathering completed, the start failed or the time bound passed. After the
 * request returns, the observer's closure is what keeps the Query alive, so finish must drop that
 * observer to free it.
 */
#include "menu/recent_items_provider.h"

#include <algorithm>

#include "menu/folder_listing.h"

namespace menu {

namespace {
using Scope = RecentItemsProvider::Scope;
} // namespace

// Having no scope is also how callers recognise a kind that is not a recent-items list.
std::optional<Scope> RecentItemsProvider::scope(const model::MenuItemKind& kind) {
    switch (kind.kindCase()) {
    case model::MenuItemKind::recentItems:
        return Scope::all;
    case model::MenuItemKind::recentApps:
        return Scope::applications;
    case model::MenuItemKind::recentDocs:
        return Scope::documents;
    case model::MenuItemKind::recentFolders:
        return Scope::folders;
    default:
        return std::nullopt;
    }
}

const char* RecentItemsProvider::queryString(Scope scope) {
    switch (scope) {
    case Scope::all:
        // The offset is in seconds: 30 days × 86,400 = 2,592,000.
        return "kMDItemLastUsedDate >= $time.now(-2592000)";
    case Scope::applications:
        return "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType == "
               "'com.apple.application-bundle'";
    case Scope::folders:
        return "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType == "
               "'public.folder'";
    case Scope::documents:
        // Documents are defined by exclusion, so a package whose type is neither of these two
        // counts as a document.
        return "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType != "
               "'public.folder' && kMDItemContentType != 'com.apple.application-bundle'";
    }
    return "";
}

platform::MetadataPredicate RecentItemsProvider::predicate(Scope scope) {
    // The texts are fixed and parse.
    return *platform::MetadataPredicate::fromMetadataQueryString(queryString(scope));
}

void RecentItemsProvider::recentItems(Scope scope, std::int64_t limit, Completion completion) {
    Query::init(scope, limit)->start(std::move(completion));
}

std::shared_ptr<RecentItemsProvider::Query> RecentItemsProvider::Query::init(Scope scope,
                                                                             std::int64_t limit) {
    std::shared_ptr<Query> self(new Query());
    self->query = platform::metadataIndex().makeQuery();
    self->limit = limit;
    self->query->setPredicate(predicate(scope));
    // False asks for descending order, newest first. collectResults depends on it, since it keeps
    // only the first rows up to the limit.
    self->query->setSortDescriptors({{std::string(platform::metadataItemLastUsedDateKey), false}});
    self->query->setSearchScopes({std::string(platform::metadataQueryLocalComputerScope)});
    return self;
}

RecentItemsProvider::Query::~Query() = default;

void RecentItemsProvider::Query::start(Completion completion) {
    // Set before anything can finish, because finish returns at once when there is no
    // continuation.
    continuation = std::move(completion);
    // The observer holds the query strongly until the finish removes it.
    auto self = shared_from_this();
    observer = query->observeDidFinishGathering([self] { self->didFinishGathering(); });
    // On a failed start the completion runs with an empty list before start returns, and no timer
    // has been made yet.
    if (!query->startQuery()) {
        finish({});
        return;
    }
    // A gathering that never ends (a hung file system) would otherwise leave the scope loading
    // for the whole run.
    std::weak_ptr<Query> weak = self;
    // The timer holds the query weakly so that it does not prolong its life. When it fires, the
    // answer is an empty list; results gathered so far are not collected.
    bound_ = platform::mainQueue().startTimer(gatheringBound, false, [weak] {
        if (auto query = weak.lock())
            query->finish({});
    });
}

void RecentItemsProvider::Query::didFinishGathering() {
    finish(collectResults());
}

std::vector<DynamicEntry> RecentItemsProvider::Query::collectResults() const {
    std::vector<DynamicEntry> entries;
    // With 120 results and a limit of 10, ten rows are read; a negative limit counts as zero and
    // reads none.
    auto n = std::min<std::int64_t>(static_cast<std::int64_t>(query->resultCount()),
                                    std::max<std::int64_t>(limit, 0));
    for (std::int64_t i = 0; i < n; ++i) {
        auto item = query->resultAtIndex(static_cast<std::size_t>(i));
        if (!item)
            continue;
        auto path = item->valueForAttribute(platform::metadataItemPathKey);
        auto* text = path ? std::get_if<std::string>(&*path) : nullptr;
        // A row without a usable path is skipped and not replaced by a later one, so the list can
        // be shorter than the limit.
        if (!text)
            continue;
        entries.push_back(fileEntry(platform::Url::fileURLWithPath(*text)));
    }
    return entries;
}

void RecentItemsProvider::Query::finish(std::vector<DynamicEntry> entries) {
    // The continuation doubles as the "not yet finished" mark: whichever of the observer and the
    // timer comes second finds it gone and does nothing.
    if (!continuation)
        return;
    auto completion = std::move(*continuation);
    continuation.reset();
    if (bound_)
        bound_->invalidate();
    query->stopQuery();
    // Removing the observer lets the query go once this call returns.
    auto keepAlive = shared_from_this();
    observer.reset();
    // The completion is called last, when the timer, the query and the observer are already shut
    // down, so it may start another request. It can be an empty function, hence the test.
    if (completion)
        completion(std::move(entries));
}

} // namespace menu
