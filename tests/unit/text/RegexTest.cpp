#include <gtest/gtest.h>

#include <thread>

#include "stdlib/text/Regex.h"

using vesk::stdlib::Regex;
using Pieces = std::vector<std::string>;

TEST(Regex, InvalidPatternKeepsItsErrorAndGivesDefaults) {
    Regex bad("(", "");
    EXPECT_FALSE(bad.valid);
    EXPECT_FALSE(bad.error.empty());
    EXPECT_FALSE(bad.test("("));
    EXPECT_FALSE(bad.search("(").has_value());
    EXPECT_FALSE(bad.match("(").has_value());
    EXPECT_TRUE(bad.findAll("(").empty());
    EXPECT_TRUE(bad.searchAll("(").empty());
    EXPECT_EQ(bad.replace("a(b", "x"), "a(b");
    EXPECT_EQ(bad.replaceAll("a(b", "x"), "a(b");
    EXPECT_EQ(bad.split("a(b", -1), Pieces{"a(b"});
    EXPECT_EQ(bad.pattern, "(");
    for (const char* pattern : {"[a", "a\\", "a{2,1}", "*"})
        EXPECT_FALSE(Regex(pattern, "").valid) << pattern;
}

TEST(Regex, FlagsAndEmptyPattern) {
    EXPECT_TRUE(Regex("ABC", "gim").test("xabcx"));
    EXPECT_TRUE(Regex("ABC", "I").test("xabcx"));
    EXPECT_TRUE(Regex("ABC", "O").test("xABCx"));
    EXPECT_FALSE(Regex::test("ABC", "xabcx", ""));
    EXPECT_FALSE(Regex("^b", "m").test("a\nb")); // no multiline mode

    auto empty = Regex("", "").search("abc");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->start, 0);
    EXPECT_EQ(empty->end, 0);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->groups, Pieces{""});
}

TEST(Regex, SearchAndMatchRecords) {
    auto found = Regex::search("b(c)(d)?", "xbcx", "");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->matched);
    EXPECT_EQ(found->value, "bc");
    EXPECT_EQ(found->start, 1);
    EXPECT_EQ(found->end, 3);
    EXPECT_EQ(found->length, 2);
    EXPECT_EQ(found->groups, (Pieces{"bc", "c", ""}));

    EXPECT_FALSE(Regex::match("b", "abc", "").has_value());
    EXPECT_EQ(Regex::search("b", "abc", "")->start, 1);
    auto whole = Regex::match("a.c", "abc", "");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->start, 0);
    EXPECT_EQ(whole->end, 3);
    EXPECT_EQ(Regex::search("\xc3\xa9", "caf\xc3\xa9", "")->start, 3); // byte offsets
}

TEST(Regex, SuccessiveMatches) {
    EXPECT_EQ(Regex::findAll("a*", "baaac", ""), (Pieces{"", "aaa", "", ""}));
    EXPECT_EQ(Regex::findAll("^a", "aaa", ""), Pieces{"a"});
    EXPECT_EQ(Regex::findAll("\\d+", "a1b22c333", ""), (Pieces{"1", "22", "333"}));
    auto all = Regex("o", "").searchAll("foo boo");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].start, 5);
    EXPECT_EQ(all[3].end, 7);
}

TEST(Regex, ReplaceLiteralAndTemplates) {
    EXPECT_EQ(Regex::replace("-", "a-b-c", "[$&]", ""), "a[$&]b-c");
    EXPECT_EQ(Regex::replaceAll("-", "a-b-c", "[$&]", ""), "a[-]b[-]c");
    EXPECT_EQ(Regex::replaceAll(",", "a,b,c", "[$`]", ""), "a[a]b[b]c");
    EXPECT_EQ(Regex::replaceAll(",", "a,b,c", "[$']", ""), "a[b,c]b[c]c");
    struct Case {
        const char* replacement;
        const char* result;
    } templates[] = {
        {"$2", ""}, {"$12", ""}, {"$0", "a"}, {"$&", "a"}, {"$1$1", "aa"}, {"$$", "$"}, {"x$", "x$"}, {"$x", "$x"},
    };
    for (const Case& c : templates)
        EXPECT_EQ(Regex::replaceAll("(a)", "a", c.replacement, ""), c.result) << c.replacement;
    EXPECT_EQ(Regex::replaceAll("x*", "abc", "-", ""), "-a-b-c-");
    EXPECT_EQ(Regex::replace("x*", "abc", "-", ""), "-abc");
    EXPECT_EQ(Regex::replaceAll("z", "abc", "-", ""), "abc");
}

TEST(Regex, Split) {
    struct Case {
        const char* pattern;
        const char* text;
        int limit;
        Pieces pieces;
    } cases[] = {
        {",", "a,b,,c", -1, {"a", "b", "", "c"}},
        {",", "a,b,", -1, {"a", "b"}},
        {",", ",a", -1, {"", "a"}},
        {",", "", -1, {""}},
        {",", "abc", -1, {"abc"}},
        {",", "a,b,c", 1, {"a"}},
        {",", "a,b,c", 2, {"a", "b"}},
        {",", "a,b,c", 0, {"a", "b", "c"}},
        {"", "abc", -1, {"", "a", "b", "c"}},
        {"\\s+", "a  b\tc", -1, {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Regex::split(c.pattern, c.text, c.limit, ""), c.pieces) << c.pattern << " on " << c.text;
}

TEST(Regex, Escape) {
    EXPECT_EQ(Regex::escape("a.b*c"), "a\\.b\\*c");
    EXPECT_EQ(Regex::escape("a/b c"), "a/b c");
    std::string nasty = std::string("\\.^$|()[]{}*+?-/ x\0y", 21);
    auto found = Regex(Regex::escape(nasty), "").search(nasty);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->start, 0);
    EXPECT_EQ(found->value, nasty);
}

// The standard matcher backtracks recursively; these inputs would overflow the stack or run
// for ages without the budget. They must end, and give the no-match results.
TEST(RegexBudget, CatastrophicBacktrackingEnds) {
    std::string text(40, 'a');
    text += '!';
    Regex evil("(a+)+b", "");
    EXPECT_FALSE(evil.test(text));
    EXPECT_EQ(evil.replaceAll(text, "x"), text);
    EXPECT_EQ(evil.split(text, -1), Pieces{text});
    EXPECT_TRUE(evil.test("aaab")); // still usable afterwards
}

TEST(RegexBudget, LongInputsRecurseOnTheLargeStack) {
    std::string text(200000, 'a');
    text += 'b';
    auto found = Regex("(a|c)*b", "").search(text);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->length, 200001);
    EXPECT_EQ(Regex("a", "").findAll(std::string(20000, 'a')).size(), 20000u);
    // The same work from a thread with a small stack.
    std::string mid(3000, 'a');
    bool matched = false;
    std::thread small([&] { matched = Regex("(a|c)*", "").match(mid).has_value(); });
    small.join();
    EXPECT_TRUE(matched);
}

TEST(RegexBudget, DeeplyNestedPatterns) {
    std::string nested = std::string(20000, '(') + "a" + std::string(20000, ')');
    Regex deep(nested, "");
    EXPECT_TRUE(deep.valid) << deep.error;
    EXPECT_TRUE(deep.test("xa"));
    Regex tooLong(std::string(Regex::MAX_PATTERN_LENGTH + 1, 'a'), "");
    EXPECT_FALSE(tooLong.valid);
    EXPECT_EQ(tooLong.error, "Pattern too long");
}
