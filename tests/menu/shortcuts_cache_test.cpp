
/*
 * Checks when ShortcutsCache starts a listing, how long a result counts as fresh and who hears of
 * it. A load queues work on the simulated background queue, and nothing arrives until runUntilIdle
 * lets it run; then the library is stored and handed to the waiting callbacks. The tests therefore
 * look at the queue and isLoading before that call and at cached() after it. The last test covers
 * the separate search for shortcuts items in a menu tree.
 */
#include "menu/shortcuts_cache.h"
#include "platform/clock.h"
#include "platform/sim/sim_main_queue.h"
#include "support/sim_test.h"
#include "support/test_data.h"

using namespace std::chrono_literals;
using menu::ShortcutsCache;
using menu::ShortcutsLibrary;
using menu::ShortcutsProvider;

namespace {

std::string tool(const std::string& name) {
    return testDataPath("menu/tools/" + name);
}

class ShortcutsCacheTest : public SimTest {
protected:
    // Runs a fake tool from the test data; a test can swap the provider before its first refresh.
    ShortcutsCache cache{ShortcutsProvider{tool("shortcuts")}};
    // How many listings are queued to run off the main thread.
    std::size_t listingsStarted() { return sim().backgroundQueue().pendingCount(); }
};

} // namespace

TEST_F(ShortcutsCacheTest, OpeningsWithin30SecondsStartOneListing) {
    cache.refreshIfStale();
    EXPECT_TRUE(cache.isLoading());
    cache.refreshIfStale(); // an opening during the listing
    EXPECT_EQ(listingsStarted(), 1u);
    sim().runUntilIdle();
    ASSERT_TRUE(cache.cached());
    EXPECT_FALSE(cache.isLoading());
    EXPECT_EQ(cache.cached()->loaded, platform::steadyNow());
    EXPECT_EQ(cache.cached()->library, ShortcutsProvider{tool("shortcuts")}.listLibrary());

    // At 29 seconds the library is still fresh. One second more makes its age exactly 30, which
    // already counts as stale, so a new listing starts.
    sim().advance(29s);
    cache.refreshIfStale();
    EXPECT_FALSE(cache.isLoading());
    sim().advance(1s);
    cache.refreshIfStale();
    EXPECT_TRUE(cache.isLoading());
    sim().runUntilIdle();
    EXPECT_EQ(cache.cached()->loaded, platform::steadyNow());
}

TEST_F(ShortcutsCacheTest, AFailedListingIsCachedLikeAnyOther) {
    cache.provider = ShortcutsProvider{tool("shortcuts-unavailable")};
    cache.refreshIfStale();
    sim().runUntilIdle();
    ASSERT_TRUE(cache.cached());
    EXPECT_EQ(cache.cached()->library.failure, "The Shortcuts service is unavailable.");
    // The failure is stored inside a library with its own load time, so a failing tool is not run
    // again at each opening within the 30 seconds.
    sim().advance(29s);
    cache.refreshIfStale();
    EXPECT_FALSE(cache.isLoading());
}

TEST_F(ShortcutsCacheTest, CallersDuringAListingWaitForTheSameOne) {
    std::vector<ShortcutsLibrary> received;
    // Three requests, but refreshIfStale passes no callback, so one listing answers two callers
    // with equal libraries.
    cache.loadLibrary([&](const ShortcutsLibrary& library) { received.push_back(library); });
    cache.refreshIfStale();
    cache.loadLibrary([&](const ShortcutsLibrary& library) {
        // Stored before the waiting callers hear of it.
        ASSERT_TRUE(cache.cached());
        EXPECT_EQ(cache.cached()->library, library);
        received.push_back(library);
    });
    EXPECT_EQ(listingsStarted(), 1u);
    sim().runUntilIdle();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], received[1]);
    EXPECT_EQ(received[0].ungrouped.size(), 4u);
}

TEST_F(ShortcutsCacheTest, TheSharedCacheLivesWithTheSystem) {
    auto& shared = ShortcutsCache::shared();
    EXPECT_EQ(&shared, &ShortcutsCache::shared());
    EXPECT_EQ(shared.provider.toolPath, "/usr/bin/shortcuts");
    EXPECT_FALSE(shared.cached());
}

TEST_F(ShortcutsCacheTest, ACacheGoneBeforeItsListingEndsIsLeftAlone) {
    // Hides the fixture's cache and lives on the heap, so that it can be destroyed while its
    // listing is still queued. The listing must then neither touch the cache nor call back.
    auto cache = std::make_unique<ShortcutsCache>(ShortcutsProvider{tool("shortcuts")});
    bool called = false;
    cache->loadLibrary([&](const ShortcutsLibrary&) { called = true; });
    cache.reset();
    sim().runUntilIdle();
    EXPECT_FALSE(called);
}

TEST(ContainsShortcutsItem, FindsOnlyVisibleShortcutsItemsAtAnyDepth) {
    using model::MenuItem;
    using model::MenuItemKind;
    auto shortcuts = MenuItem(MenuItemKind::shortcuts);
    // Builds a submenu around the given children, so that calls can be nested to any depth.
    auto submenu = [](std::vector<MenuItem> children, bool hidden = false) {
        MenuItem item(MenuItemKind::submenu);
        item.children = std::move(children);
        item.isHidden = hidden;
        return item;
    };
    auto hiddenShortcuts = shortcuts;
    hiddenShortcuts.isHidden = true;

    EXPECT_FALSE(menu::containsShortcutsItem({}));
    EXPECT_FALSE(menu::containsShortcutsItem({MenuItem(MenuItemKind::sleep)}));
    EXPECT_TRUE(menu::containsShortcutsItem({MenuItem(MenuItemKind::sleep), shortcuts}));
    EXPECT_TRUE(menu::containsShortcutsItem({submenu({submenu({shortcuts})})}));
    EXPECT_FALSE(menu::containsShortcutsItem({hiddenShortcuts}));
    // A hidden submenu hides what is in it, even a shortcuts item that is itself visible. The next
    // check shows that such a branch doesn't end the search: a visible sibling after it is still
    // found.
    EXPECT_FALSE(menu::containsShortcutsItem({submenu({shortcuts}, true)}));
    EXPECT_TRUE(menu::containsShortcutsItem({submenu({shortcuts}, true), shortcuts}));
}
