/*
 * Checks that RegexCache hands out shared compiled expressions keyed by pattern and flags, bounded
 * by a capacity with the least recently used entry dropped first. Comparing returned pointers
 * shows whether an entry was reused or compiled again. Callers share ownership, so dropping an
 * entry does not end an expression still in use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "stdlib/text/Regex.h"
#include "stdlib/text/RegexCache.h"

using vesk::stdlib::RegexCache;

TEST(RegexCache, SamePatternAndFlagsGiveTheSameCompiledExpression) {
    RegexCache cache(8);
    auto first = cache.get("a+b", "");
    EXPECT_EQ(cache.get("a+b", ""), first);
    EXPECT_NE(cache.get("a+b", "i"), first);
    EXPECT_TRUE(cache.get("a+b", "i")->test("xAABx"));
    EXPECT_FALSE(first->test("xAABx"));
    // A pattern ending in a flag letter never stands for a shorter pattern with that flag.
    EXPECT_NE(cache.get("ix", ""), cache.get("x", "i"));
    EXPECT_EQ(cache.get("ix", "")->pattern, "ix");
    EXPECT_EQ(cache.get("x", "i")->pattern, "x");
}

TEST(RegexCache, KeepsCapacityEntriesAndDropsTheOneUsedLongestAgo) {
    RegexCache cache(3);
    auto a = cache.get("a", "");
    auto b = cache.get("b", "");
    auto c = cache.get("c", "");
    EXPECT_EQ(cache.size(), 3u);
    // A hit also renews the entry. Without that, "a" would be the oldest here and "d" would push
    // it out instead of "b".
    EXPECT_EQ(cache.get("a", ""), a); // "a" is now the newest; "b" the oldest
    auto d = cache.get("d", "");
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.get("a", ""), a);
    EXPECT_EQ(cache.get("c", ""), c);
    EXPECT_EQ(cache.get("d", ""), d);
    auto again = cache.get("b", ""); // compiled anew, and still right
    // The pointers can be compared because b still holds the old object, so its address cannot
    // have been reused.
    EXPECT_NE(again, b);
    EXPECT_TRUE(again->test("abc"));
    EXPECT_TRUE(b->test("abc")); // a dropped expression lives on while its caller holds it
}

TEST(RegexCache, InvalidPatternsAreHeldWithTheirError) {
    RegexCache cache(4);
    auto bad = cache.get("(", "");
    EXPECT_FALSE(bad->valid);
    EXPECT_FALSE(bad->error.empty());
    // A failed compile is cached like any other, so asking again returns the same object and its
    // error.
    EXPECT_EQ(cache.get("(", ""), bad);
}

TEST(RegexCache, LongPatternsAreCompiledEachTime) {
    RegexCache cache(4);
    // The limit is inclusive: a pattern of exactly this length is cached, while one character more
    // is compiled on each call and takes no slot.
    std::string longest(RegexCache::MAX_CACHED_PATTERN, 'a');
    EXPECT_EQ(cache.get(longest, ""), cache.get(longest, ""));
    EXPECT_EQ(cache.size(), 1u);
    std::string tooLong = longest + "a";
    auto once = cache.get(tooLong, "");
    EXPECT_NE(cache.get(tooLong, ""), once);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(once->test(tooLong));
}

TEST(RegexCache, ThreadsShareItWhileEntriesComeAndGo) {
    RegexCache cache(5);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // 7 shares no factor with 12, so each thread visits all 12 patterns in any 12
                // steps: thread 0 starts with 0, 7, 2, 9. With only 5 slots, entries are dropped
                // constantly.
                int n = (i * 7 + t) % 12;
                std::string pattern = "^x{" + std::to_string(n) + "}$";
                auto regex = cache.get(pattern, "");
                // The anchors make the count exact, so n characters must match and n + 1 must not.
                // An expression mixed up with another pattern's would fail one of the two.
                if (!regex->test(std::string(size_t(n), 'x')) || regex->test(std::string(size_t(n) + 1, 'x')))
                    ++wrong;
            }
        });
    }
    // The threads use the cache and the counter by reference, so they must finish before either is
    // read or destroyed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.size(), 5u);
}
