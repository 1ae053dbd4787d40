/*
 * Checks the functions that search, insert, move, remove and edit items in a plain vector of menu
 * items. Trees are built from titles and results are compared as an outline such as "A B[B1] C",
 * while idOf() turns a title of the starting tree into the id that the functions take. Insert,
 * move and delete return a new tree, or nothing when there is nothing to do or the request is
 * refused; modifyItem works in place. The builders make items with fresh ids, so ids must be
 * looked up in the same vector that is passed on.
 */
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "model/menu_tree.h"

namespace model {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of the
// type. A point with neither parent nor index prints as "(top level, end)" in failure messages.
void PrintTo(const MenuInsertionPoint& point, std::ostream* out) {
    *out << "(" << (point.parent ? point.parent->string() : "top level") << ", "
         << (point.index ? std::to_string(*point.index) : "end") << ")";
}
} // namespace model

using model::MenuInsertionPoint;
using model::MenuItem;
using model::MenuItemKind;
using platform::Uuid;

namespace {

MenuItem node(const std::string& title, std::vector<MenuItem> children = {},
              MenuItemKind kind = MenuItemKind::fsObject) {
    MenuItem item(std::move(kind));
    item.title = title;
    item.children = std::move(children);
    return item;
}

MenuItem submenu(const std::string& title, std::vector<MenuItem> children = {}) {
    return node(title, std::move(children), MenuItemKind::submenu);
}

// The tree as titles: children in brackets after their parent.
std::string outline(const std::vector<MenuItem>& items) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += ' ';
        text += item.title.value_or("?");
        if (!item.children.empty())
            text += "[" + outline(item.children) + "]";
    }
    return text;
}

// Goes into an item's children before its next sibling, so the first match in outline order wins.
// The pointer leads into the vector passed in and lasts no longer than that tree stays unchanged.
const MenuItem* byTitle(const std::vector<MenuItem>& items, const std::string& title) {
    for (const auto& item : items) {
        if (item.title == title)
            return &item;
        if (const auto* found = byTitle(item.children, title))
            return found;
    }
    return nullptr;
}

// The id of the item with the title; a fresh id (in no tree) for "missing".
std::optional<Uuid> idOf(const std::vector<MenuItem>& items, const std::string& title) {
    // An empty title stands for the top level, which the functions take as no parent.
    if (title.empty())
        return std::nullopt;
    const auto* item = byTitle(items, title);
    return item ? item->id : Uuid::random();
}

// A B[B1 B2[B21]] C, with B and B2 submenus.
std::vector<MenuItem> nestedTree() {
    return {node("A"), submenu("B", {node("B1"), submenu("B2", {node("B21")})}), node("C")};
}

std::vector<MenuItem> flatTree() {
    return {node("A"), node("B"), node("C")};
}

void collectIDs(const std::vector<MenuItem>& items, std::vector<Uuid>& ids) {
    for (const auto& item : items) {
        ids.push_back(item.id);
        collectIDs(item.children, ids);
    }
}

bool idsAreUnique(const std::vector<MenuItem>& items) {
    std::vector<Uuid> ids;
    collectIDs(items, ids);
    // The set drops duplicates, so a smaller size means that some id occurs more than once.
    return std::set<Uuid>(ids.begin(), ids.end()).size() == ids.size();
}

// An item with the given number of levels: L1[L2[...]].
MenuItem chain(int levels, const std::string& prefix = "L") {
    // Starts with the innermost item and wraps outwards. For three levels it makes L3, then
    // L2[L3], then L1[L2[L3]]; the deepest item thus carries the number of levels in its title.
    MenuItem item = submenu(prefix + std::to_string(levels));
    for (int level = levels - 1; level >= 1; --level)
        item = submenu(prefix + std::to_string(level), {std::move(item)});
    return item;
}

} // namespace

TEST(MenuTree, FindItemSearchesEachItemBeforeItsChildrenAndTakesTheFirst) {
    std::vector<MenuItem> items = nestedTree();
    // The shared id sits at depth three inside B and again on C. A search level by level would
    // meet C first; the expected answer is B21, since B's whole subtree comes before C.
    Uuid shared = Uuid::random();
    items[1].children[1].children[0].id = shared; // B21
    items[2].id = shared;                         // C, later in the top level
    const auto* found = model::findItem(items, shared);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, "B21");
    EXPECT_EQ(model::positionOfItem(items, std::nullopt, shared),
              (MenuInsertionPoint{items[1].children[1].id, 0}));
    EXPECT_EQ(model::findItem(items, Uuid::random()), nullptr);
}

TEST(MenuTree, PositionOfItemNamesTheParentAndIndex) {
    auto items = nestedTree();
    struct Case {
        std::string title;
        std::string parent;
        std::ptrdiff_t index;
    };
    // The parent is named by title, with an empty one for the top level; the index counts among
    // the siblings, so B2 is 1 in B.
    for (const auto& c :
         std::vector<Case>{{"A", "", 0}, {"C", "", 2}, {"B2", "B", 1}, {"B21", "B2", 0}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(model::positionOfItem(items, std::nullopt, *idOf(items, c.title)),
                  (MenuInsertionPoint{idOf(items, c.parent), c.index}));
    }
    EXPECT_EQ(model::positionOfItem(items, std::nullopt, Uuid::random()), std::nullopt);
}

// The places of a tree answer as the searches do, for every item, for an id that two items
// share (the first depth first) and for one that is in no tree.
TEST(MenuTree, ItemPlacesAnswerAsTheSearches) {
    auto items = nestedTree();
    items.push_back(node("File", {node("Inside")}));
    Uuid shared = Uuid::random();
    items[1].children[1].children[0].id = shared; // B21
    items[2].id = shared;                         // C
    std::vector<Uuid> ids;
    collectIDs(items, ids);
    ids.push_back(Uuid::random());
    // The tree must not change from here on: what find() returns is compared by the address of an
    // element in it.
    model::ItemPlaces places(items);
    for (const auto& id : ids) {
        SCOPED_TRACE(id.string());
        EXPECT_EQ(places.find(id), model::findItem(items, id));
        EXPECT_EQ(places.position(id), model::positionOfItem(items, std::nullopt, id));
        EXPECT_EQ(model::insertionPointForSelection(places, id),
                  model::insertionPointForSelection(items, id));
    }
    // A path is the index at each level from the top: 1 for B, 1 for B2, 0 for B21. With the
    // shared id it leads to the first match, not to C at index 2. An unknown id has an empty path.
    EXPECT_EQ(places.path(shared), (std::vector<std::size_t>{1, 1, 0}));
    EXPECT_EQ(places.path(*idOf(items, "Inside")), (std::vector<std::size_t>{3, 0}));
    EXPECT_EQ(places.path(*idOf(items, "A")), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(places.path(Uuid::random()).empty());
    EXPECT_EQ(model::insertionPointForSelection(places, std::nullopt),
              MenuInsertionPoint::topLevelEnd);
}

TEST(MenuTree, ChildrenOf) {
    auto items = nestedTree();
    EXPECT_EQ(model::childrenOf(items, std::nullopt).size(), 3u);
    auto children = model::childrenOf(items, idOf(items, "B"));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].title, "B2");
    // An item without children and an id in no tree give the same empty list, so a caller can't
    // tell them apart by it.
    EXPECT_TRUE(model::childrenOf(items, idOf(items, "A")).empty());
    EXPECT_TRUE(model::childrenOf(items, Uuid::random()).empty());
}

// A submenu, even an empty one, or an item that has children takes new items at its own end.
// Another item takes them right after itself: B1 has index 0 in B, so the point is index 1. With
// no selection, or one that is not in the tree, the point is the end of the top level.
TEST(MenuTree, InsertionPointForSelection) {
    // A B[B1 B2[B21]] C, a separator, an empty submenu, a file item with children.
    auto items = nestedTree();
    items.push_back(node("Sep", {}, MenuItemKind::separator));
    items.push_back(submenu("Empty"));
    items.push_back(node("File", {node("Inside")}));
    struct Case {
        std::string selected;
        MenuInsertionPoint expected;
    };
    std::vector<Case> cases{
        {"", MenuInsertionPoint::topLevelEnd},
        {"missing", MenuInsertionPoint::topLevelEnd},
        {"C", {std::nullopt, 3}},
        {"Sep", {std::nullopt, 4}},
        {"Empty", {idOf(items, "Empty"), std::nullopt}},
        {"File", {idOf(items, "File"), std::nullopt}},
        {"B1", {idOf(items, "B"), 1}},
        {"B21", {idOf(items, "B2"), 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(model::insertionPointForSelection(items, idOf(items, c.selected)), c.expected);
    }
    // A separator at top-level index 2 takes the point right after it.
    auto flat = flatTree();
    flat[2].kind = MenuItemKind::separator;
    EXPECT_EQ(model::insertionPointForSelection(flat, flat[2].id),
              (MenuInsertionPoint{std::nullopt, 3}));
}

TEST(MenuTree, RemoveItemsRecursivelyTakesWholeSubtreesAtAnyDepth) {
    auto items = nestedTree();
    auto result = model::removeItemsRecursively({*idOf(items, "B2"), *idOf(items, "A")}, items);
    EXPECT_EQ(outline(result), "B[B1] C");
    EXPECT_EQ(outline(model::removeItemsRecursively({Uuid::random()}, items)), outline(items));
}

TEST(MenuTree, ModifyItemEditsTheFirstMatchInPlace) {
    auto items = nestedTree();
    EXPECT_TRUE(model::modifyItem(*idOf(items, "B21"), items,
                                  [](MenuItem& item) { item.title = "Renamed"; }));
    EXPECT_EQ(outline(items), "A B[B1 B2[Renamed]] C");
    // False tells the caller that no item matched, and the function given was not applied to
    // another item instead.
    EXPECT_FALSE(
        model::modifyItem(Uuid::random(), items, [](MenuItem& item) { item.title = "X"; }));
    EXPECT_EQ(outline(items), "A B[B1 B2[Renamed]] C");
}

struct InsertCase {
    std::string name;
    std::string parent; // title; "" for the top level, "missing" for an id not in the tree
    // No index means the end. An index out of range is drawn to the nearest end, so 99 appends and
    // -5 inserts at the front.
    std::optional<std::ptrdiff_t> index;
    std::optional<std::string> expected; // none: nothing changes
};

TEST(MenuTree, InsertItems) {
    std::vector<InsertCase> cases{
        {"top level end", "", std::nullopt, "A B[B1 B2[B21]] C N"},
        {"top level front", "", 0, "N A B[B1 B2[B21]] C"},
        {"index past the end appends", "", 99, "A B[B1 B2[B21]] C N"},
        {"negative index inserts at the front", "", -5, "N A B[B1 B2[B21]] C"},
        {"inside a submenu", "B", 1, "A B[B1 N B2[B21]] C"},
        {"inside a submenu at the end", "B", std::nullopt, "A B[B1 B2[B21] N] C"},
        {"any item receives children", "B21", std::nullopt, "A B[B1 B2[B21[N]]] C"},
        {"missing parent", "missing", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = nestedTree();
        auto result = model::insertingItems(items, {node("N")},
                                            MenuInsertionPoint{idOf(items, c.parent), c.index});
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(outline(result->items), *c.expected);
        }
    }
}

TEST(MenuTree, InsertingNothingChangesNothing) {
    EXPECT_EQ(model::insertingItems(nestedTree(), {}, MenuInsertionPoint::topLevelEnd),
              std::nullopt);
}

TEST(MenuTree, InsertKeepsTheOrderOfTheNewItems) {
    auto result = model::insertingItems(flatTree(), {node("X"), node("Y", {node("Y1")})},
                                        MenuInsertionPoint{std::nullopt, 1});
    ASSERT_TRUE(result);
    EXPECT_EQ(outline(result->items), "A X Y[Y1] B C");
    // Y1 arrives inside Y and isn't listed: the ids are those of the items passed in, in their
    // order.
    ASSERT_EQ(result->insertedIDs.size(), 2u);
    EXPECT_EQ(result->insertedIDs[0], result->items[1].id);
    EXPECT_EQ(result->insertedIDs[1], result->items[2].id);
}

TEST(MenuTree, InsertedCopiesGetNewIdsAtAnyDepth) {
    auto items = nestedTree();
    // A copy of B (same ids down to B21), and a template inserted twice in one batch.
    MenuItem copyOfB = items[1];
    MenuItem fresh = node("T", {node("T1")});
    auto freshID = fresh.id;
    // The batch lands at indexes 3, 4 and 5. B is already in the tree, so its copy gets new ids
    // throughout; the first T is new and keeps its id, and the second T then clashes with the
    // first.
    auto result =
        model::insertingItems(items, {copyOfB, fresh, fresh}, MenuInsertionPoint::topLevelEnd);
    ASSERT_TRUE(result);
    EXPECT_EQ(outline(result->items), "A B[B1 B2[B21]] C B[B1 B2[B21]] T[T1] T[T1]");
    EXPECT_TRUE(idsAreUnique(result->items));
    // The originals keep their ids; the first use of a new id keeps it too.
    EXPECT_EQ(result->items[1].id, items[1].id);
    EXPECT_EQ(result->items[1].children[1].children[0].id, items[1].children[1].children[0].id);
    EXPECT_EQ(result->items[4].id, freshID);
    ASSERT_EQ(result->insertedIDs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(result->insertedIDs[i], result->items[3 + i].id);
    EXPECT_NE(result->insertedIDs[0], items[1].id);
}

TEST(MenuTree, InsertedNodeClashingWithItsOwnBatchGetsANewId) {
    MenuItem parent = node("P", {node("P1")});
    // Parent and child share an id within the inserted item itself. The parent is met first and
    // keeps it.
    parent.children[0].id = parent.id;
    auto result = model::insertingItems({}, {parent}, MenuInsertionPoint::topLevelEnd);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->items[0].id, parent.id);
    EXPECT_NE(result->items[0].children[0].id, parent.id);
}

TEST(MenuTree, InsertRefusesNestingDeeperThanTheLimit) {
    std::vector<MenuItem> items{chain(model::maximumItemDepth)};
    auto leaf = *idOf(items, "L" + std::to_string(model::maximumItemDepth));
    // The parent of the deepest item. A single item fits under it, on the last level allowed,
    // while N with a child of its own would go one level over.
    auto belowLeaf = *idOf(items, "L" + std::to_string(model::maximumItemDepth - 1));
    EXPECT_FALSE(model::insertingItems(items, {node("N")}, {leaf, std::nullopt}));
    EXPECT_TRUE(model::insertingItems(items, {node("N")}, {belowLeaf, std::nullopt}));
    EXPECT_FALSE(
        model::insertingItems(items, {node("N", {node("N1")})}, {belowLeaf, std::nullopt}));

    EXPECT_TRUE(model::insertingItems({}, {chain(model::maximumItemDepth)},
                                      MenuInsertionPoint::topLevelEnd));
    // One item that is too deep refuses the whole batch; A isn't inserted on its own.
    EXPECT_FALSE(model::insertingItems({}, {node("A"), chain(model::maximumItemDepth + 1)},
                                       MenuInsertionPoint::topLevelEnd));
}

struct MoveCase {
    std::string name;
    std::vector<MenuItem> (*tree)();
    std::vector<std::string> moved;
    std::string parent;
    // Counts gaps in the tree as it stands before the moved items leave. In A B C, moving A and C
    // to 2 means the gap after B and gives B A C.
    std::optional<std::ptrdiff_t> index;
    std::optional<std::string> expected;
};

TEST(MenuTree, MoveItems) {
    // The moved items land in the order of the ids, not in tree order. An item whose ancestor
    // moves too stays inside that ancestor, so B with B21 moves as one piece. A target inside a
    // moved item is refused, also when it belongs to just one of several.
    std::vector<MoveCase> cases{
        {"first to the end", flatTree, {"A"}, "", 3, "B C A"},
        {"last to the front", flatTree, {"C"}, "", 0, "C A B"},
        {"two apart into the gap between them", flatTree, {"A", "C"}, "", 2, "B A C"},
        {"in the order given", flatTree, {"C", "A"}, "", 0, "C A B"},
        {"onto its own gap", flatTree, {"B"}, "", 1, "A B C"},
        {"index past the end", flatTree, {"A"}, "", 99, "B C A"},
        {"no index appends", flatTree, {"A"}, "", std::nullopt, "B C A"},
        {"out of a submenu", nestedTree, {"B1"}, "", 1, "A B1 B[B2[B21]] C"},
        {"into a submenu", nestedTree, {"A"}, "B", 1, "B[B1 A B2[B21]] C"},
        {"within a submenu", nestedTree, {"B1"}, "B", 2, "A B[B2[B21] B1] C"},
        {"deep item to the top", nestedTree, {"B21"}, "", 0, "B21 A B[B1 B2] C"},
        {"submenu with its own child", nestedTree, {"B", "B21"}, "", 0, "B[B1 B2[B21]] A C"},
        {"child listed before its submenu", nestedTree, {"B1", "B"}, "", 3, "A C B[B1 B2[B21]]"},
        {"into itself", nestedTree, {"B"}, "B", 0, std::nullopt},
        {"into its own descendant", nestedTree, {"B"}, "B2", 0, std::nullopt},
        {"into a moved item's descendant", nestedTree, {"A", "B"}, "B21", 0, std::nullopt},
        {"unknown ids only", nestedTree, {"missing"}, "", 0, std::nullopt},
        {"nothing to move", nestedTree, {}, "", 0, std::nullopt},
        {"missing parent", nestedTree, {"A"}, "missing", 0, std::nullopt},
        {"unknown ids are dropped", flatTree, {"missing", "A"}, "", 3, "B C A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = c.tree();
        std::vector<Uuid> ids;
        for (const auto& title : c.moved)
            ids.push_back(*idOf(items, title));
        auto result = model::movingItems(items, ids, {idOf(items, c.parent), c.index});
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(outline(*result), *c.expected);
            EXPECT_TRUE(idsAreUnique(*result));
        }
    }
}

TEST(MenuTree, MovedItemsKeepTheirIds) {
    auto items = nestedTree();
    auto result = model::movingItems(items, std::vector<Uuid>{items[1].id}, {std::nullopt, 0});
    ASSERT_TRUE(result);
    // Unlike an inserted copy of an item in the tree, a moved item is the item itself and keeps
    // its id.
    EXPECT_EQ((*result)[0], items[1]);
}

TEST(MenuTree, MoveRefusesNestingDeeperThanTheLimit) {
    std::vector<MenuItem> items{chain(model::maximumItemDepth - 1), node("N", {node("N1")}),
                                node("M")};
    auto deepest = *idOf(items, "L" + std::to_string(model::maximumItemDepth - 1));
    // The deepest item is one level short of the limit. N brings N1 along and would need two
    // levels below it, so the move is refused; M needs one and fits.
    EXPECT_FALSE(model::movingItems(items, std::vector<Uuid>{items[1].id}, {deepest, 0}));
    auto result = model::movingItems(items, std::vector<Uuid>{items[2].id}, {deepest, 0});
    ASSERT_TRUE(result);
    // The height counts the item itself, so the chain with M at its end comes to exactly the
    // limit.
    EXPECT_EQ(model::itemHeight((*result)[0]), model::maximumItemDepth);
}

// The next sibling is selected; for the last one, the sibling before it. An only child leaves no
// selection, even though its parent S remains.
TEST(MenuTree, DeleteItemChoosesTheNextSelection) {
    auto tree = [] {
        return std::vector<MenuItem>{node("X"), node("Y"), node("Z"), submenu("S", {node("Only")})};
    };
    struct Case {
        std::string deleted;
        std::string outline;
        std::string next; // "" for none
    };
    std::vector<Case> cases{
        {"X", "Y Z S[Only]", "Y"},
        {"Y", "X Z S[Only]", "Z"},
        {"S", "X Y Z", "Z"},
        {"Only", "X Y Z S", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        auto items = tree();
        auto result = model::deletingItem(items, *idOf(items, c.deleted));
        ASSERT_TRUE(result);
        EXPECT_EQ(outline(result->items), c.outline);
        // Looked up in the tree before the deletion, which works because the remaining items keep
        // their ids.
        EXPECT_EQ(result->nextSelection, idOf(items, c.next));
    }
    // The last of three siblings selects the second.
    auto flat = flatTree();
    auto result = model::deletingItem(flat, flat[2].id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->nextSelection, flat[1].id);
    EXPECT_EQ(model::deletingItem(flat, Uuid::random()), std::nullopt);
}
