/*
 * Checks how recently used files are queried from a simulated metadata index and how their results
 * are cached per scope. The provider starts one query for a scope and a limit and reports its
 * entries once through a callback, with an empty list when the query is refused or takes ten
 * seconds. The cache sits on top: it reuses a result for five seconds while the limit stays the
 * same, and lets later callers join a query that is still running. The simulated clock and queue
 * move only when a test advances or runs them, so a request must be followed by one of the two
 * before its result is checked.
 */
#include <gtest/gtest.h>

#include "menu/recent_items_cache.h"
#include "model/preferences.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_metadata_index.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using menu::DynamicEntry;
using menu::RecentItemsCache;
using menu::RecentItemsProvider;
using model::MenuItem;
using model::MenuItemKind;
using platform::MetadataItem;
using Scope = RecentItemsProvider::Scope;

namespace {

class RecentItemsTest : public SimTest {
protected:
    // A fixed wall time makes the ages given to item() exact, whatever day the tests run on.
    RecentItemsTest() { sim().clock().setWallTime(now()); }

    static platform::WallTime now() {
        return platform::WallTime{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};
    }
    platform::sim::SimMetadataIndex& index() {
        return sim().get<platform::sim::SimMetadataIndex>();
    }

    // An item of the index: a file of the folder used some hours ago.
    MetadataItem item(const std::string& name, int hoursAgo, std::string type = "text/plain") {
        MetadataItem result;
        // The path need not exist on disk: several tests list names for which no file was written.
        result.attributes.emplace("kMDItemPath", (folder_.path() / name).string());
        result.attributes.emplace("kMDItemContentType", std::move(type));
        result.attributes.emplace("kMDItemLastUsedDate", now() - std::chrono::hours(hoursAgo));
        return result;
    }
    static std::vector<std::string> titles(const std::vector<DynamicEntry>& entries) {
        std::vector<std::string> result;
        for (auto& entry : entries)
            result.push_back(entry.title);
        return result;
    }
    // Runs one query to its end. No value means the callback was never called, which differs from
    // a call with an empty list.
    std::optional<std::vector<DynamicEntry>> recent(Scope scope, std::int64_t limit) {
        std::optional<std::vector<DynamicEntry>> result;
        // The callback writes into a local of this method, so use it only while gathering is not
        // held back and the answer arrives before the return.
        RecentItemsProvider::recentItems(
            scope, limit, [&](std::vector<DynamicEntry> entries) { result = entries; });
        sim().runUntilIdle();
        return result;
    }
    static MenuItem kind(MenuItemKind k, bool hidden = false, std::vector<MenuItem> children = {}) {
        MenuItem menuItem(k);
        menuItem.isHidden = hidden;
        menuItem.children = std::move(children);
        return menuItem;
    }

    TempDir folder_;
    RecentItemsCache cache_;
};

TEST_F(RecentItemsTest, EachScopeHasItsQueryNewestFirstOnThisComputer) {
    // 2592000 seconds are 30 days of 86400. Documents have no type of their own: they are whatever
    // is neither a folder nor an application.
    std::vector<std::pair<Scope, std::string>> cases = {
        {Scope::all, "kMDItemLastUsedDate >= $time.now(-2592000)"},
        {Scope::applications, "kMDItemLastUsedDate >= $time.now(-2592000) && "
                              "kMDItemContentType == 'com.apple.application-bundle'"},
        {Scope::folders, "kMDItemLastUsedDate >= $time.now(-2592000) && "
                         "kMDItemContentType == 'public.folder'"},
        {Scope::documents, "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType != "
                           "'public.folder' && kMDItemContentType != "
                           "'com.apple.application-bundle'"},
    };
    for (auto& [scope, text] : cases) {
        EXPECT_EQ(RecentItemsProvider::queryString(scope), text);
        recent(scope, 20);
        auto& started = index().started.back();
        // Compares parsed predicates, so the query that was started must mean the same as the text
        // checked above.
        EXPECT_EQ(started.predicate, platform::MetadataPredicate::fromMetadataQueryString(text));
        ASSERT_EQ(started.sortDescriptors.size(), 1u);
        EXPECT_EQ(started.sortDescriptors[0].key, "kMDItemLastUsedDate");
        EXPECT_FALSE(started.sortDescriptors[0].ascending);
        EXPECT_EQ(started.searchScopes,
                  std::vector<std::string>{"NSMetadataQueryLocalComputerScope"});
    }
    EXPECT_EQ(RecentItemsProvider::scope(MenuItemKind::recentItems), Scope::all);
    EXPECT_EQ(RecentItemsProvider::scope(MenuItemKind::recentApps), Scope::applications);
    EXPECT_EQ(RecentItemsProvider::scope(MenuItemKind::recentDocs), Scope::documents);
    EXPECT_EQ(RecentItemsProvider::scope(MenuItemKind::recentFolders), Scope::folders);
    // Servers have no scope, so their kind leads to no query of the index.
    EXPECT_EQ(RecentItemsProvider::scope(MenuItemKind::recentServers), std::nullopt);
}

TEST_F(RecentItemsTest, ScopesSelectByTypeAndAgeAndKeepFileNames) {
    folder_.mkdir("Projects");
    folder_.write("report.txt", "");
    folder_.mkdir("Tool.app");
    // Listed out of order, with ages of 2, 1 and 3 hours, so the expected order shows the sorting.
    // The last item is 31 days old and falls outside the 30 days of every scope.
    index().items = {item("report.txt", 2), item("Projects", 1, "public.folder"),
                     item("Tool.app", 3, "com.apple.application-bundle"), item("old.txt", 24 * 31)};
    EXPECT_EQ(titles(*recent(Scope::all, 20)),
              (std::vector<std::string>{"Projects", "report.txt", "Tool.app"}));
    EXPECT_EQ(titles(*recent(Scope::documents, 20)), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(titles(*recent(Scope::folders, 20)), std::vector<std::string>{"Projects"});
    auto applications = *recent(Scope::applications, 20);
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].title, "Tool.app");
    // An application bundle is a directory on disk and keeps its ".app" in the title.
    EXPECT_TRUE(applications[0].isDirectory);
    auto folders = *recent(Scope::folders, 20);
    EXPECT_TRUE(folders[0].isFolder());
    EXPECT_EQ(folders[0].id, (folder_.path() / "Projects").string());
}

TEST_F(RecentItemsTest, TheHarvestLooksAtTheLimitAndSkipsResultsWithoutAPath) {
    // f0 is one hour old and f49 fifty, so the newest-first order follows the numbers.
    for (int i = 0; i < 50; ++i)
        index().items.push_back(item("f" + std::to_string(i), i + 1));
    // The limit counts results before any are skipped: f0 to f19 are looked at, f2 has no path,
    // and 19 remain. f20 does not move up.
    index().items[2].attributes.erase("kMDItemPath");
    EXPECT_EQ(recent(Scope::all, 20)->size(), 19u);
    // A path that is not a text and a result that is no item are skipped too.
    index().items[4].attributes["kMDItemPath"] = std::int64_t(4);
    // The result that is no item takes the first of the 20 places, so the rest are f0 to f18.
    // Without f2 and f4 that leaves 17, ending at f18.
    index().nonItemsAt = {0};
    auto entries = *recent(Scope::all, 20);
    EXPECT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries.front().title, "f0");
    EXPECT_EQ(entries.back().title, "f18");
    // A limit of zero or less still calls back, with an empty list.
    EXPECT_TRUE(recent(Scope::all, 0)->empty());
    EXPECT_TRUE(recent(Scope::all, -5)->empty());
}

TEST_F(RecentItemsTest, AQueryFinishesOnceEvenWhenItsGatheringArrivesLate) {
    index().holdGathering = true;
    index().items = {item("a", 1)};
    int calls = 0;
    // Starts with one entry, so that finding it empty later proves the callback replaced it.
    std::vector<DynamicEntry> result{DynamicEntry{}};
    RecentItemsProvider::recentItems(Scope::all, 20, [&](std::vector<DynamicEntry> entries) {
        ++calls;
        result = std::move(entries);
    });
    // One second short of the limit of ten, nothing has been reported yet. The next second ends
    // the query with an empty list and stops it.
    sim().advance(9s);
    EXPECT_EQ(calls, 0);
    sim().advance(1s);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(index().queriesStopped, 1);
    // The index now delivers what it held back, but the query is already finished and must not
    // call back a second time.
    index().releaseGathering();
    sim().runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(RecentItemsTest, ARefusedStartFinishesAtOnceAndIsCachedEmpty) {
    index().refuseStarts = true;
    index().items = {item("a", 1)};
    cache_.refresh(Scope::all);
    sim().runUntilIdle();
    // A value holding an empty list means loaded with nothing found, while no value means not
    // loaded. A refusal counts as loaded, so the scope does not stay in its loading state.
    ASSERT_TRUE(cache_.entries(Scope::all));
    EXPECT_TRUE(cache_.entries(Scope::all)->empty());
    EXPECT_FALSE(cache_.isLoading(Scope::all));
    // Replaced by the next refresh after 5 seconds.
    index().refuseStarts = false;
    // The empty result is reused like any other until it is five seconds old, so an earlier
    // refresh would not start a query.
    sim().advance(5s);
    cache_.refresh(Scope::all);
    sim().runUntilIdle();
    EXPECT_EQ(cache_.entries(Scope::all)->size(), 1u);
}

TEST_F(RecentItemsTest, OpeningsReuseAResultForFiveSecondsWithTheSameLimit) {
    index().items = {item("a", 1)};
    // The same scope appears twice, once inside a submenu, and still needs only one query.
    std::vector<MenuItem> menu = {
        kind(MenuItemKind::recentItems),
        kind(MenuItemKind::submenu, false, {kind(MenuItemKind::recentItems)})};
    cache_.prefetch(menu);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 1u);
    // A copy, so the refreshes below do not change the time and limit compared here.
    auto loaded = cache_.cached().at(Scope::all);
    EXPECT_EQ(loaded.loaded, platform::steadyNow());
    EXPECT_EQ(loaded.limit, 20);

    // At four seconds the result is still reused. One second more makes it exactly five, which is
    // already old enough for a new query.
    sim().advance(4s);
    cache_.prefetch(menu);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 1u);
    sim().advance(1s);
    cache_.prefetch(menu);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 2u);
    // A new limit queries at once, and the limit is kept as read, a negative one too.
    model::Preferences::shared().setRecentItemsLimit(-3);
    cache_.prefetch(menu);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 3u);
    EXPECT_EQ(cache_.cached().at(Scope::all).limit, -3);
    // The query ran, but a limit of -3 takes none of its results, so the list is present and
    // empty.
    EXPECT_TRUE(cache_.entries(Scope::all)->empty());
}

TEST_F(RecentItemsTest, ARunningScopeIsNotQueriedAgainAndItsWaitersGetTheSameResult) {
    index().holdGathering = true;
    index().items = {item("a", 1), item("b", 2)};
    cache_.refresh(Scope::documents);
    sim().runUntilIdle();
    EXPECT_TRUE(cache_.isLoading(Scope::documents));
    // The submenu opened meanwhile waits for the same query.
    std::optional<std::vector<DynamicEntry>> shown;
    // Joins the query started by the refresh above instead of starting another, and is called when
    // that one ends.
    cache_.load(Scope::documents,
                [&](const std::vector<DynamicEntry>& entries) { shown = entries; });
    // Six seconds are past the five for which a result is reused but short of the ten after which
    // a query is given up. What prevents a second query here is that the first is still running.
    sim().advance(6s);
    cache_.refresh(Scope::documents);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 1u);
    EXPECT_EQ(cache_.entries(Scope::documents), std::nullopt);
    index().releaseGathering();
    sim().runUntilIdle();
    ASSERT_TRUE(shown);
    EXPECT_EQ(titles(*shown), (std::vector<std::string>{"a", "b"}));
    // The waiting caller and the cache must hold the same entries.
    EXPECT_EQ(cache_.entries(Scope::documents), shown);
    EXPECT_FALSE(cache_.isLoading(Scope::documents));
}

TEST_F(RecentItemsTest, AStuckQueryEndsAfterTenSecondsSoTheScopeLoadsAgain) {
    index().holdGathering = true;
    std::optional<std::vector<DynamicEntry>> shown;
    // Nothing is cached or running, so this call starts the query itself.
    cache_.load(Scope::all, [&](const std::vector<DynamicEntry>& entries) { shown = entries; });
    sim().advance(10s);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->empty());
    EXPECT_FALSE(cache_.isLoading(Scope::all));
    // Giving up also stops the query in the index, so that none is left running there.
    EXPECT_EQ(index().runningQueryCount(), 0u);
    index().holdGathering = false;
    index().items = {item("a", 1)};
    // The empty result is cached like any other; a later release changes nothing.
    index().releaseGathering();
    // Lets the cached empty result reach five seconds, without which the refresh would keep it.
    // The count of 2 below is the stuck query and this one.
    sim().advance(5s);
    cache_.refresh(Scope::all);
    sim().runUntilIdle();
    EXPECT_EQ(index().started.size(), 2u);
    EXPECT_EQ(cache_.entries(Scope::all)->size(), 1u);
}

TEST_F(RecentItemsTest, PrefetchRefreshesVisibleItemsAlsoInsideHiddenSubmenus) {
    // Hiding concerns only the item itself: the hidden recentApps is skipped, while the visible
    // children of the hidden submenu and of the hidden recentDocs are still reached. Servers have
    // no scope, which leaves two queries, for folders and documents.
    std::vector<MenuItem> menu = {
        kind(MenuItemKind::recentApps, true),
        kind(MenuItemKind::submenu, true, {kind(MenuItemKind::recentFolders)}),
        kind(MenuItemKind::recentDocs, true, {kind(MenuItemKind::recentDocs)}),
        kind(MenuItemKind::recentServers),
    };
    cache_.prefetch(menu);
    sim().runUntilIdle();
    // These checks ask whether a result is present and not whether it has entries, since the index
    // holds no items here.
    EXPECT_FALSE(cache_.entries(Scope::applications));
    EXPECT_TRUE(cache_.entries(Scope::folders));
    EXPECT_TRUE(cache_.entries(Scope::documents));
    EXPECT_FALSE(cache_.entries(Scope::all));
    EXPECT_EQ(index().started.size(), 2u);
}

// The other tests use a cache of their own. Here both calls must give the same object, with
// nothing cached because nothing was refreshed.
TEST_F(RecentItemsTest, TheSharedCacheLivesWithTheSystem) {
    EXPECT_EQ(&RecentItemsCache::shared(), &RecentItemsCache::shared());
    EXPECT_TRUE(RecentItemsCache::shared().cached().empty());
}

} // namespace
