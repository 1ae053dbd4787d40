/*
 * Holds FlatDictionary to the behaviour of std::map by giving both the same calls and comparing
 * every answer as well as the final entries in order. A list of steps is run through one template
 * for either type, which turns each result into a line of text, so two traces can be compared as a
 * whole. The later tests cover building from entries or a list, equality, and erasing by position.
 */
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/plist/flat_dictionary.h"

using Flat = platform::FlatDictionary<int>;
using Map = std::map<std::string, int, std::less<>>;

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

Entries entriesOf(const Flat& flat) {
    return {flat.begin(), flat.end()};
}
Entries entriesOf(const Map& map) {
    return {map.begin(), map.end()};
}

// One step applied to both dictionaries; what each call answers goes into the trace.
struct Step {
    // The random test casts a number from 0 to 6 to this type, so its range has to change along
    // with the calls listed here.
    enum class Call { insertOrAssign, tryEmplace, emplace, subscript, erase, find, at };
    Call call;
    std::string key;
    int value = 0;
};

template <class Dictionary>
std::vector<std::string> run(Dictionary& d, const std::vector<Step>& steps) {
    std::vector<std::string> trace;
    // Takes the pair of iterator and flag that the inserting calls return. Reading key and value
    // through the iterator also proves that it points at the right entry.
    auto answer = [&](auto result) {
        trace.push_back(result.first->first + "=" + std::to_string(result.first->second) +
                        (result.second ? " new" : " old"));
    };
    for (const Step& step : steps) {
        switch (step.call) {
        case Step::Call::insertOrAssign:
            answer(d.insert_or_assign(step.key, step.value));
            break;
        case Step::Call::tryEmplace:
            answer(d.try_emplace(step.key, step.value));
            break;
        case Step::Call::emplace:
            answer(d.emplace(step.key, step.value));
            break;
        case Step::Call::subscript:
            // The first subscript adds a zero for a missing key and records it, the second adds
            // the value. Steps of 7 and 1 on a new key record 0 and 7 and leave 8.
            trace.push_back(std::to_string(d[step.key]));
            d[step.key] += step.value;
            break;
        case Step::Call::erase:
            trace.push_back(std::to_string(d.erase(step.key)));
            break;
        case Step::Call::find: {
            auto found = d.find(step.key);
            trace.push_back(found == d.end() ? "none"
                                             : found->first + "=" + std::to_string(found->second));
            // contains() is asked next to find(), so the two cannot disagree unnoticed.
            trace.push_back(d.contains(step.key) ? "contains" : "lacks");
            break;
        }
        case Step::Call::at:
            try {
                trace.push_back(std::to_string(d.at(step.key)));
            } catch (const std::out_of_range&) {
                // Both types must throw the same kind of exception; another kind would leave run()
                // and fail the test.
                trace.push_back("out of range");
            }
            break;
        }
        // Recorded after each step, so a call that wrongly adds or drops an entry shows at once
        // and not just in the final comparison.
        trace.push_back("size " + std::to_string(d.size()) + (d.empty() ? " empty" : ""));
    }
    return trace;
}

void expectSameAsMap(const std::vector<Step>& steps, const std::string& what) {
    Flat flat;
    Map map;
    // The traces cover the answers along the way, and the entries below cover order and content at
    // the end.
    EXPECT_EQ(run(flat, steps), run(map, steps)) << what;
    EXPECT_EQ(entriesOf(flat), entriesOf(map)) << what;
}

TEST(FlatDictionaryTest, AnswersAndOrdersAsStdMap) {
    using C = Step::Call;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The cases aim at places where a sorted sequence can go wrong: inserting at either end,
    // erasing down to empty, and searching outside the stored keys. The key with a zero byte is
    // given its length, since a plain literal would be cut to "a".
    const std::vector<Case> cases = {
        {"keys added in order, reverse order and in the middle",
         {{C::insertOrAssign, "b", 1},
          {C::insertOrAssign, "d", 2},
          {C::insertOrAssign, "a", 3},
          {C::insertOrAssign, "c", 4},
          {C::insertOrAssign, "e", 5}}},
        {"insert_or_assign replaces, try_emplace and emplace keep the first",
         {{C::insertOrAssign, "k", 1},
          {C::insertOrAssign, "k", 2},
          {C::tryEmplace, "k", 3},
          {C::emplace, "k", 4},
          {C::tryEmplace, "j", 5},
          {C::emplace, "l", 6},
          {C::find, "k"}}},
        {"the subscript adds a zero only when the key is missing",
         {{C::subscript, "x", 7}, {C::subscript, "x", 1}, {C::subscript, "a", 2}, {C::find, "x"}}},
        {"erasing present, missing, first and last keys",
         {{C::insertOrAssign, "a", 1},
          {C::insertOrAssign, "b", 2},
          {C::insertOrAssign, "c", 3},
          {C::erase, "b"},
          {C::erase, "b"},
          {C::erase, "a"},
          {C::erase, "zz"},
          {C::erase, "c"},
          {C::find, "c"},
          {C::insertOrAssign, "c", 4}}},
        {"lookups of missing keys before, between and after the entries",
         {{C::find, "m"},
          {C::at, "m"},
          {C::insertOrAssign, "f", 1},
          {C::insertOrAssign, "p", 2},
          {C::find, "a"},
          {C::find, "m"},
          {C::find, "z"},
          {C::at, "p"},
          {C::at, "q"}}},
        {"byte order: the empty key, prefixes, upper before lower case, bytes over 0x7F",
         {{C::insertOrAssign, "ab", 1},
          {C::insertOrAssign, "a", 2},
          {C::insertOrAssign, "", 3},
          {C::insertOrAssign, "B", 4},
          {C::insertOrAssign, "\xC3\xA9", 5},
          {C::insertOrAssign, "abc", 6},
          {C::insertOrAssign, std::string("a\0b", 3), 7},
          {C::find, ""},
          {C::find, "ab"}}},
    };
    for (const Case& c : cases)
        expectSameAsMap(c.steps, c.what);
}

TEST(FlatDictionaryTest, AMixOfCallsOnFewKeysAnswersAsStdMap) {
    // The fixed seed repeats the same steps on every run, so a failure can be reproduced.
    std::mt19937 random(24);
    std::vector<Step> steps;
    for (int i = 0; i < 3000; ++i) {
        const auto call = static_cast<Step::Call>(random() % 7);
        // With 40 keys for 3000 steps, each key comes up about 75 times, so calls meet present and
        // missing keys alike. The step number as value makes a stale value visible.
        steps.push_back({call, "key " + std::to_string(random() % 40), i});
    }
    expectSameAsMap(steps, "random steps");
}

TEST(FlatDictionaryTest, BuildsFromEntriesAsInsertingThemInTurn) {
    // Sizes on both sides of the in-place sort's bound; repeated keys anywhere.
    std::mt19937 random(7);
    for (int size : {0, 1, 2, 5, 16, 17, 40, 1000}) {
        // One key makes every entry a repeat, three give many repeats, and size + 1 gives few. The
        // + 1 also keeps the modulo below from dividing by zero.
        for (int keys : {1, 3, size + 1}) {
            Entries entries;
            Map expected;
            for (int i = 0; i < size; ++i) {
                entries.emplace_back(std::to_string(random() % keys), i);
                // The last of repeated keys wins here, so fromEntries must do the same.
                expected.insert_or_assign(entries.back().first, i);
            }
            const Flat flat = Flat::fromEntries(entries);
            EXPECT_EQ(entriesOf(flat), entriesOf(expected)) << size << " entries, " << keys;
        }
    }
}

TEST(FlatDictionaryTest, AListKeepsTheFirstOfRepeatedKeysAsStdMap) {
    // Here the first wins, the opposite of fromEntries: the result is a=2, b=1, c=4.
    const Flat flat{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"a", 5}};
    const Map map{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"a", 5}};
    EXPECT_EQ(entriesOf(flat), entriesOf(map));
}

TEST(FlatDictionaryTest, EqualityComparesEveryKeyAndValue) {
    const Flat ab{{"a", 1}, {"b", 2}};
    // The order in which a list names its keys must not matter, as the entries are kept sorted.
    EXPECT_EQ(ab, (Flat{{"b", 2}, {"a", 1}}));
    EXPECT_NE(ab, (Flat{{"a", 1}, {"b", 3}}));
    EXPECT_NE(ab, (Flat{{"a", 1}, {"c", 2}}));
    EXPECT_NE(ab, (Flat{{"a", 1}}));
    EXPECT_EQ(Flat{}, Flat::fromEntries({}));
}

TEST(FlatDictionaryTest, ErasingByPositionGivesTheNextEntry) {
    Flat flat{{"a", 1}, {"b", 2}, {"c", 3}};
    // The returned position replaces the old one. The next key is looked up again rather than
    // reached through an iterator from before the erase.
    auto next = flat.erase(flat.find("b"));
    ASSERT_NE(next, flat.end());
    EXPECT_EQ(next->first, "c");
    next = flat.erase(flat.find("c"));
    // Erasing the last entry has no successor to give, so the result is end().
    EXPECT_EQ(next, flat.end());
    EXPECT_EQ(entriesOf(flat), (Entries{{"a", 1}}));
}

} // namespace
