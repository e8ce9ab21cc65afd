/*
 * Checks ignore patterns on two levels, each with a table of inputs and expected verdicts. The
 * first test matches a single glob against a single text. The second loads a list of pattern lines
 * into one IgnoreRules object and then asks about paths, so it also covers what the lines mean
 * together and which folder they belong to.
 */
#include "vsm/tool/IgnoreRules.h"

#include <gtest/gtest.h>

using vsm::globMatches;
using vsm::IgnoreRules;

TEST(IgnoreRules, GlobsMatchAsGitMatchesThem) {
    struct Case {
        const char* glob;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"*.log", "a.log", true},          {"*.log", "dir/a.log", false},  // "*" stops at "/"
        {"a?c", "abc", true},              {"a?c", "a/c", false},          {"a?c", "ac", false},
        {"[abc].txt", "b.txt", true},      {"[!abc].txt", "b.txt", false}, {"[!abc].txt", "d.txt", true},
        {"[a-c]x", "cx", true},            {"[a-c]x", "dx", false},        {"[^a]", "b", true},
        {"[unclosed", "[unclosed", true},  {"\\*", "*", true},             {"\\*", "a", false},
        {"**/cache", "cache", true},       {"**/cache", "a/b/cache", true}, {"**/cache", "xcache", false},
        {"a/**/b", "a/b", true},           {"a/**/b", "a/x/y/b", true},    {"a/**/b", "a/xb", false},
        {"a/**", "a/x/y", true},           {"a/**", "a", false},           {"**", "any/thing", true},
        {"a**b", "axxb", true},            {"a**b", "ax/b", false},        {"*", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(globMatches(c.glob, c.text), c.matches) << c.glob << " ~ " << c.text;
}

TEST(IgnoreRules, PatternsOfAGitignore) {
    IgnoreRules rules;
    // Order matters: "!keep.log" takes back what "*.log" before it ignored. A slash at the start
    // or in the middle ties a pattern to one place. Trailing spaces are dropped unless a backslash
    // keeps them.
    for (const char* line : {"# a comment", "", "*.log", "!keep.log", "src/.env", "build/", "/top.txt",
                             "secret?.txt   ", "\\#literal", "\\!bang", "deep/**/x.tmp", "trailing\\ "})
        rules.addPattern(line, "");
    // The second argument is the folder the pattern counts from, so src/local.txt stays while
    // files at any depth below src/sub are ignored.
    rules.addPattern("local.txt", "src/sub");  // from src/sub/.gitignore
    struct Case {
        const char* path;
        bool folder;
        bool ignored;
    };
    const Case cases[] = {
        {"src/app.log", false, true},       {"src/a/b/app.log", false, true}, {"src/keep.log", false, false},
        {"src/.env", false, true},          {"src/x/.env", false, false},     // anchored: only at that place
        {"src/build", true, true},          {"src/build", false, false},      // a folder pattern skips files
        {"top.txt", false, true},           {"src/top.txt", false, false},    {"src/secret1.txt", false, true},
        {"src/secret12.txt", false, false}, {"src/#literal", false, true},    {"src/!bang", false, true},
        {"src/# a comment", false, false},  {"deep/x.tmp", false, true},      {"deep/a/b/x.tmp", false, true},
        {"src/trailing ", false, true},     {"src/sub/local.txt", false, true}, {"src/local.txt", false, false},
        {"src/sub/deeper/local.txt", false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(rules.ignores(c.path, c.folder), c.ignored) << c.path;
}
