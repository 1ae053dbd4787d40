/*
 * Checks the ordering used for names shown to people: digit runs compare by value, case is ignored
 * and accents count. The direct comparison and the sort keys are held to the same expected order,
 * since callers may use either. Further tests check the rules that sorting algorithms rely on, and
 * that another thread gets the same order.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

#include "platform/text/collation.h"

namespace text = platform::text;
using text::Ordering;

TEST(Collation, FinderLikeOrdering) {
    struct Case {
        const char* a;
        const char* b;
        Ordering expected;
    };
    for (auto c : std::initializer_list<Case>{
             {"File 2", "File 10", Ordering::ascending}, // digit runs by value
             {"File 10", "File 2", Ordering::descending},
             {"a9b", "a10a", Ordering::ascending},
             {"readme", "README", Ordering::same}, // case does not count
             {"Apple", "banana", Ordering::ascending},
             {"apple", "Banana", Ordering::ascending},
             {"e", "\xC3\xA9", Ordering::ascending},    // accents do
             {"\xC3\xA9", "e\xCC\x81", Ordering::same}, // canonically equivalent
             {"", "a", Ordering::ascending},
             {"\xFF", "\xEF\xBF\xBD", Ordering::same}, // invalid byte reads as U+FFFD
         }) {
        EXPECT_EQ(text::localizedStandardCompare(c.a, c.b), c.expected) << c.a << " / " << c.b;
        // Keys are compared with each other only, so the test fixes their relative order and says
        // nothing of their contents. "File 2" must get a smaller key than "File 10", and "readme"
        // an equal one to "README".
        auto keyOrder = text::localizedStandardSortKey(c.a) <=> text::localizedStandardSortKey(c.b);
        EXPECT_EQ(keyOrder < 0    ? Ordering::ascending
                  : keyOrder == 0 ? Ordering::same
                                  : Ordering::descending,
                  c.expected)
            << "sort key of " << c.a << " / " << c.b;
    }
}

TEST(Collation, IsAStrictWeakOrder) {
    // The list mixes names that tie, such as "a" and "A", with digits, accents, an empty name and
    // an invalid byte, where a comparison is most likely to contradict itself. The 18 names give
    // 5832 triples.
    std::vector<std::string> names = {"a",   "A", "a1",       "a01",   "a2",     "a10",
                                      "A10", "b", "\xC3\xA9", "E",     "e",      "_x",
                                      "10",  "9", "",         "Zebra", "zebra2", "\xFF"};
    auto less = [](const std::string& a, const std::string& b) {
        return text::localizedStandardCompare(a, b) == Ordering::ascending;
    };
    // Neither comes before the other, which is how a sort sees a tie.
    auto equivalent = [&](const std::string& a, const std::string& b) {
        return !less(a, b) && !less(b, a);
    };
    for (auto& a : names) {
        EXPECT_FALSE(less(a, a)) << a;
        for (auto& b : names) {
            EXPECT_FALSE(less(a, b) && less(b, a)) << a << " / " << b;
            for (auto& c : names) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
                }
                // Ties must carry over as well. Without this, std::sort and ordered containers
                // have undefined behavior even if the less-than relation itself is transitive.
                if (equivalent(a, b) && equivalent(b, c)) {
                    EXPECT_TRUE(equivalent(a, c)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

TEST(Collation, EachThreadOrdersAlike) {
    std::vector<std::string> names = {"x10", "X2", "x1", "y", "X01"};
    auto sorted = [&] {
        auto copy = names;
        // A stable sort keeps tied names in their input order, so the result is fully determined
        // and can be compared across threads.
        std::stable_sort(copy.begin(), copy.end(), [](auto& a, auto& b) {
            return text::localizedStandardCompare(a, b) == Ordering::ascending;
        });
        return copy;
    };
    auto here = sorted();
    std::vector<std::string> there;
    // The join finishes before "there" is read, so the two threads never touch it at the same
    // time.
    std::thread([&] { there = sorted(); }).join();
    EXPECT_EQ(here, there);
    // 2 comes before 10 by value, and the capital X does not move a name ahead.
    EXPECT_EQ(here, (std::vector<std::string>{"x1", "X01", "X2", "x10", "y"}));
}
