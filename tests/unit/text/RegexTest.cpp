#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "stdlib/text/Regex.h"

using vesk::stdlib::Regex;
using vesk::stdlib::RegexLimitError;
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

// ECMAScript syntax and semantics on the engine: escapes, classes, anchors and groups that
// PCRE2 reads its own way.
TEST(RegexSyntax, EcmaScriptMeanings) {
    struct Case {
        const char* pattern;
        const char* text;
        bool found;
    } cases[] = {
        {"^\\a\\e\\h\\q$", "aehq", true},       // identity escapes
        {"\\v", "\x0b", true},                   // vertical tab, not a class
        {"\\v", "\n", false},
        {"\\u0041\\x42", "AB", true},
        {"\\x4", "x4", true},                    // "\x" without two digits is the letter
        {"\\u12", "u12", true},
        {"\\k", "k", true},                      // no named groups: the letter k
        {"(?<n>a)\\k<n>", "aa", true},
        {"(?:(a)|b)\\1c", "bc", true},           // a back-reference to an unset group is empty
        {"a$", "a\n", false},                    // "$" only at the very end
        {"a$", "a", true},
        {"^b", "a\nb", false},                   // no multi-line mode
        {"a.c", "a\nc", false},
        {"a.c", "a\rc", false},
        {"[]", "abc", false},                    // the empty class matches nothing
        {"a[^]c", "a\nc", true},                 // and its complement everything
        {"[[:alpha:]]", ":]", true},             // no POSIX classes: "[" is a member
        {"[[:alpha:]]", "b", false},
        {"\\Qa", "Qa", true},
        {"x{2}", "xx", true},
        {"x{,2}", "x{,2}", true},                // not a quantifier: literal braces
        {"\\bfoo\\b", "a foo.", true},
        {"[\\b]", "\b", true},
        {"(?=a)a(?!b)", "ac", true},
        {"(?<=a)b", "ab", true},
        {"(?<!a)b", "ab", false},
    };
    for (const Case& c : cases) {
        Regex regex(c.pattern, "");
        ASSERT_TRUE(regex.valid) << c.pattern << ": " << regex.error;
        EXPECT_EQ(regex.test(c.text), c.found) << c.pattern << " on " << c.text;
    }
    for (const char* rejected : {"a*+", "a++", "a{2}+", "(*UTF)a", "(*ACCEPT)", "(?i)a", "(?#x)", "(?>a)", "(?R)", "(?|a)"}) {
        Regex regex(rejected, "");
        EXPECT_FALSE(regex.valid) << rejected;
        EXPECT_FALSE(regex.error.empty()) << rejected;
    }
    EXPECT_FALSE(Regex("\\u00e9", "").test("\xc3\xa9")); // bytes, not UTF-8 characters
}

TEST(RegexSyntax, CaseInsensitiveFoldsAsciiOnly) {
    EXPECT_TRUE(Regex("[a-c]+X", "i").test("ABCx"));
    EXPECT_TRUE(Regex("(a)\\1", "i").test("aA"));
    EXPECT_FALSE(Regex("\xc3\xa9", "i").test("\xc3\x89"));
}

// Runaway backtracking that outlasts even the retry with larger limits raises an error that
// names the pattern and the limit, never "no match"; long subjects that need deep
// backtracking get the right answer.
TEST(RegexLimits, CatastrophicBacktrackingRaises) {
    std::string text(40, 'a');
    text += '!';
    Regex evil("(a+)+$", "");
    try {
        evil.test(text);
        FAIL() << "no error";
    } catch (const RegexLimitError& failure) {
        EXPECT_EQ(failure.limit, "match limit exceeded");
        EXPECT_NE(std::string(failure.what()).find("/(a+)+$/"), std::string::npos) << failure.what();
    }
    EXPECT_THROW(evil.split(text, -1), RegexLimitError);
    EXPECT_TRUE(evil.test("aaa")); // still usable afterwards
}

// Searches that need more backtracking steps than the first limit allows get the answer that
// node gives (where it is installed).
TEST(RegexLimits, SearchesPastTheFirstLimitAnswerRight) {
    const std::string run = std::string(33, 'a') + "bac";
    EXPECT_TRUE(Regex::test("(a|aa)+c", run, ""));
    std::string text = run + " " + run + " " + run + " " + run;
    Regex regex("(a|aa)+c", "");
    EXPECT_EQ(regex.findAll(text), (Pieces{"ac", "ac", "ac", "ac"}));
    std::string replaced = std::string(33, 'a') + "bX";
    EXPECT_EQ(regex.replaceAll(text, "X"), replaced + " " + replaced + " " + replaced + " " + replaced);
    EXPECT_EQ(regex.split(text, -1).size(), 4u);
    EXPECT_FALSE(regex.match(run).has_value()); // the whole text cannot match: an answer, not a limit
    int status = std::system("node -e \"process.exit(/(a|aa)+c/.test('a'.repeat(33)+'bac') ? 0 : 1)\" 2>/dev/null");
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 1) EXPECT_EQ(WEXITSTATUS(status), 0) << "node disagrees";
}

// PCRE2's JIT never matches a back-reference inside the group it names; such patterns run on
// the interpreter, which answers as ECMAScript does (the node comparison holds more cases).
TEST(Regex, BackReferenceInsideItsOwnGroup) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* found; // nullptr: no match
    } cases[] = {
        {"(\\1+a)", "ab", "a"},
        {"(\\1{2}a)", "ab", "a"},
        {"((\\2)*b)", "ab", "b"},
        {"(x(\\1)a)", "xab", "xa"},
        {"(?<n>\\k<n>a)", "ab", "a"},
        {"(a)\\1", "aa", "aa"}, // an ordinary back-reference keeps the JIT
        {"(\\1+a)", "b", nullptr},
    };
    for (const Case& c : cases) {
        auto found = Regex::search(c.pattern, c.text, "");
        if (!c.found) {
            EXPECT_FALSE(found.has_value()) << c.pattern;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.pattern;
        EXPECT_EQ(found->value, c.found) << c.pattern;
    }
}

TEST(RegexLimits, LongSubjectsGiveTheRightAnswer) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "ab";
    text += 'c';
    Regex alternation("(a|b)*c", "");
    EXPECT_TRUE(alternation.test(text));
    auto whole = alternation.match(text);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->length, static_cast<int32_t>(text.size()));
    EXPECT_EQ(whole->groups[1], "b");
    // Without the byte every match needs, no start position is tried (else quadratic time).
    text.pop_back();
    EXPECT_FALSE(alternation.test(text));
    EXPECT_FALSE(Regex("(A|B)*C", "i").test(text));
    EXPECT_TRUE(Regex("(A|B)*C", "i").test(text + "c"));
    EXPECT_EQ(Regex("a", "").findAll(std::string(20000, 'a')).size(), 20000u);
    // The same work from a thread with a small stack.
    bool matched = false;
    std::thread small([&] { matched = Regex("(a|c)*", "").match(std::string(300000, 'a')).has_value(); });
    small.join();
    EXPECT_TRUE(matched);
}

TEST(RegexLimits, TenMegabyteSubject) {
    std::string text;
    text.reserve(10u << 20);
    const std::string word = std::string(62, 'w') + ", ";
    while (text.size() < (10u << 20)) text += word;
    size_t words = text.size() / word.size();
    EXPECT_EQ(Regex("[a-z]+", "").findAll(text).size(), words);
    EXPECT_EQ(Regex("(?:(w)+, )*$", "").search(text)->length, static_cast<int32_t>(text.size()));
    EXPECT_EQ(Regex(", ", "").split(text, -1).size(), words);
}

TEST(RegexLimits, HugeAndDeepPatternsAreRefused) {
    std::string nested = std::string(20000, '(') + "a" + std::string(20000, ')');
    Regex deep(nested, "");
    EXPECT_FALSE(deep.valid);
    EXPECT_FALSE(deep.error.empty());
    EXPECT_FALSE(deep.test("a"));
    Regex tooLong(std::string(70000, 'a'), "");
    EXPECT_FALSE(tooLong.valid);
    EXPECT_FALSE(tooLong.error.empty());
}
