/*
 * Checks how version constraints are parsed, printed and matched. Parsing turns the text into a
 * list of comparators and keeps the spelling for printing; when no spelling is kept, the
 * comparators are printed instead. A version matches when every comparator in the list accepts it,
 * which is why two caret ranges that do not overlap match nothing.
 */
#include "vsm/model/Constraint.h"

#include <gtest/gtest.h>

using vsm::Comparator;
using vsm::ComparatorOp;
using vsm::Constraint;
using vsm::Version;

namespace {

// Shows the parsed comparators, where toString on the constraint would return the original
// spelling. The "; " separator keeps the two forms apart.
std::string describe(const Constraint& constraint) {
    std::string text;
    for (const Comparator& comparator : constraint.comparators) {
        if (!text.empty()) text += "; ";
        text += comparator.toString();
    }
    return text;
}

}  // namespace

TEST(Constraint, ParsesOperatorTokens) {
    struct Case {
        const char* text;
        const char* comparators;
        const char* printed;
    };
    // Missing version parts are filled with zeros, so "^1" is stored as ^1.0.0 but printed as
    // written. "1.*" becomes two comparators, and text holding only blanks or a comma becomes "*".
    const Case cases[] = {
        {"", "*", "*"},
        {"  ", "*", "*"},
        {"*", "*", "*"},
        {" * ", "*", "*"},
        {",", "*", "*"},
        {"1.2.3", "=1.2.3", "1.2.3"},
        {"=1.2.3-beta.1", "=1.2.3-beta.1", "=1.2.3-beta.1"},
        {" ^1.2.3 ", "^1.2.3", "^1.2.3"},
        {"^1", "^1.0.0", "^1"},
        {"~1.2", "~1.2.0", "~1.2"},
        {"V2", "=2.0.0", "V2"},
        {">=1.0.0, <2.0.0", ">=1.0.0; <2.0.0", ">=1.0.0, <2.0.0"},
        {">= 1.0 < 2", ">=1.0.0; <2.0.0", ">= 1.0 < 2"},
        {"<=V2.1", "<=2.1.0", "<=V2.1"},
        {"> 1.0.0-rc.1", ">1.0.0-rc.1", "> 1.0.0-rc.1"},
        {"1.*", ">=1.0.0; <2.0.0", "1.*"},
        {"*, ^1.0", "*; ^1.0.0", "*, ^1.0"},
        {"^1.2.3,", "^1.2.3", "^1.2.3,"},
    };
    for (const Case& c : cases) {
        auto constraint = Constraint::parse(c.text);
        // Stops the test here on failure, since the next lines dereference the result.
        ASSERT_TRUE(constraint) << c.text;
        EXPECT_EQ(describe(*constraint), c.comparators) << c.text;
        EXPECT_EQ(constraint->toString(), c.printed) << c.text;
    }
}

TEST(Constraint, RejectsOtherSyntax) {
    // The last number is 2^64, one more than a 64-bit part can hold. "2.*" is refused although
    // "1.*" is accepted above.
    const char* rejected[] = {">=",      "^",         "1.2.3.4",   "1..2",    "x",          "1.x",
                              "1.2.x",   "2.*",       "1.2.*",     "^1.*",    "^1.2-beta",  "1+build",
                              "1.0.0 || 2.0.0", "1.2.3 - 2.0.0", "==1.0.0", "=>1.0.0", "~>1.2", ">= <2.0.0",
                              "latest",  "^18446744073709551616"};
    for (const char* text : rejected) EXPECT_FALSE(Constraint::parse(text)) << text;
}

TEST(Constraint, MatchesVersions) {
    // Pre-releases follow their own rule: "^1.2.3" refuses 1.3.0-beta, and "<1.0.0" takes
    // 1.0.0-beta but not 0.9.9-beta. A bound that itself names a pre-release lets others in, so
    // "^1.2.3-beta" takes even 2.0.0-alpha, which sorts below 2.0.0.
    struct Case {
        // Short forms are filled up before matching: "^0" means ^0.0.0, which allows only that
        // patch, and "~1" means ~1.0.0, which ends before 1.1.0.
        const char* constraint;
        const char* accepted;
        // Build metadata does not count in comparisons, so ">1.2.3" refuses 1.2.3+build just as it
        // refuses 1.2.3.
        const char* refused;
    };
    // Space-separated version lists.
    const Case cases[] = {
        {"^1.2.3", "1.2.3 1.2.3+b 1.9.0", "1.2.2 2.0.0 1.2.3-beta 1.3.0-beta"},
        {"^0.2.3", "0.2.3 0.2.9", "0.3.0 0.2.2"},
        {"^0.0.3", "0.0.3 0.0.3+b", "0.0.4 0.0.2"},
        {"^0", "0.0.0", "0.0.1 0.1.0"},
        {"^0.0", "0.0.0", "0.0.1"},
        {"~1.2.3", "1.2.3 1.2.9", "1.3.0 1.2.2"},
        {"~1", "1.0.0 1.0.9", "1.1.0"},
        {"<1.0.0", "0.9.9 1.0.0-beta", "0.9.9-beta 1.0.0"},
        {">=1.0.0-alpha", "1.0.0-beta 1.5.0-beta 2.0.0", "0.9.0"},
        {"^1.2.3-beta", "1.2.3-beta.2 1.2.3 1.9.0-rc.1 2.0.0-alpha", "1.2.3-alpha 2.0.0"},
        {"1.*", "1.0.0 1.9.9", "0.9.0 2.0.0 1.5.0-beta"},
        {"*", "0.0.0 1.0.0-beta 99.0.0", ""},
        {"1.2.3", "1.2.3+build", "1.2.4"},
        {">1.2.3", "1.2.4", "1.2.3+build 1.2.3"},
        {"<=1.2.3", "1.2.3 1.0.0", "1.2.4"},
        {"^1.0.0 ^2.0.0", "", "1.5.0 2.5.0"},
    };
    for (const Case& c : cases) {
        auto constraint = Constraint::parse(c.constraint);
        ASSERT_TRUE(constraint) << c.constraint;
        // Walks the blank-separated list and expects the same answer for each version. An empty
        // list runs no check.
        auto check = [&](const std::string& list, bool expected) {
            size_t start = 0;
            while (start < list.size()) {
                size_t end = list.find(' ', start);
                if (end == std::string::npos) end = list.size();
                std::string text = list.substr(start, end - start);
                // After the last word this goes past the end of the list, which stops the loop.
                start = end + 1;
                // The parse result is dereferenced unchecked, so each table entry must be a valid
                // version.
                EXPECT_EQ(constraint->matches(*Version::parse(text)), expected) << c.constraint << " vs " << text;
            }
        };
        check(c.accepted, true);
        check(c.refused, false);
    }
}

TEST(Constraint, PrintsComparatorsWhenRawIsEmpty) {
    // Built without parsing and with empty raw text, so toString has to join the comparators with
    // ", ".
    Constraint range({Comparator{ComparatorOp::GreaterEqual, Version(1, 0, 0)},
                      Comparator{ComparatorOp::Less, Version(2, 0, 0)}},
                     "");
    EXPECT_EQ(range.toString(), ">=1.0.0, <2.0.0");
    Constraint none({}, "");
    EXPECT_EQ(none.toString(), "*");
    // With no comparators there is nothing to refuse a version.
    EXPECT_TRUE(none.matches(Version(3, 0, 0)));
    EXPECT_EQ(Constraint::any().toString(), "*");
    EXPECT_TRUE(Constraint().matches(*Version::parse("0.0.1-pre")));
}

TEST(Constraint, BoundsAtTheTopOfTheNumberRangeDoNotWrap) {
    Version top(UINT64_MAX, 0, 0);
    // The upper bound of a caret range is normally the next major version, and UINT64_MAX + 1
    // would wrap to 0. The range would then be empty and refuse even UINT64_MAX.5.0.
    Comparator caret{ComparatorOp::Caret, top};
    EXPECT_TRUE(caret.matches(Version(UINT64_MAX, 5, 0)));
    EXPECT_FALSE(caret.matches(Version(1, 0, 0)));
}
