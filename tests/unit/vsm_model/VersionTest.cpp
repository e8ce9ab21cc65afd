/*
 * Checks how Version reads text, prints it back and orders versions. Parsing splits the text into
 * three numbers, a list of pre-release identifiers and a build string, and toString joins them
 * again. Comparisons use the numbers and the pre-release but not the build, so two versions can be
 * equal and still print differently. The ordering tests compare each entry of an ascending list
 * with each other entry and with itself, in both directions.
 */
#include "vsm/model/Version.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vsm::Version;

TEST(Version, ParsesAndPrints) {
    struct Case {
        const char* text;
        const char* printed;  // null: rejected
    };
    // Leading blanks and one v or V are dropped, while blanks after the numbers are refused. Each
    // number must fit 64 bits: 18446744073709551615 is the largest that does, and one more is
    // rejected. Leading zeros are lost in printing. A bare "-" is kept when printed but a bare "+"
    // is not, since an empty build leaves no trace.
    const Case cases[] = {
        {"1.2.3", "1.2.3"},
        {" \t1.2.3", "1.2.3"},
        {"v1.2.3", "1.2.3"},
        {"V1.2.3", "1.2.3"},
        {"01.002.0003", "1.2.3"},
        {"18446744073709551615.0.0", "18446744073709551615.0.0"},
        {"1.2.3-", "1.2.3-"},
        {"1.2.3+", "1.2.3"},
        {"1.2.3-a..b", "1.2.3-a..b"},
        {"1.2.3-rc.1+build-7+x", "1.2.3-rc.1+build-7+x"},
        {"1.2.3+meta-data", "1.2.3+meta-data"},
        {"", nullptr},
        {"   ", nullptr},
        {"vv1.2.3", nullptr},
        {"v 1.2.3", nullptr},
        {"1.2.3 ", nullptr},
        {"1.2.3\n", nullptr},
        {"1.2", nullptr},
        {"1", nullptr},
        {"1.2.3.4", nullptr},
        {"1..3", nullptr},
        {".1.2", nullptr},
        {"1.2.", nullptr},
        {"1.2.x", nullptr},
        {"-1.2.3", nullptr},
        {"+1.2.3", nullptr},
        {"18446744073709551616.0.0", nullptr},
    };
    for (const Case& c : cases) {
        auto version = Version::parse(c.text);
        if (!c.printed) {
            EXPECT_FALSE(version) << c.text;
            continue;
        }
        ASSERT_TRUE(version) << c.text;
        EXPECT_EQ(version->toString(), c.printed) << c.text;
    }
}

TEST(Version, KeepsPrereleaseAndBuildParts) {
    // The first + ends the pre-release, so the hyphen and the second + are part of the build. A
    // hyphen that comes after a + starts no pre-release, as the meta-data line below shows.
    auto version = Version::parse("1.2.3-rc.1+build-7+x");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->prerelease, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(version->build, "build-7+x");
    EXPECT_TRUE(Version::parse("1.2.3+meta-data")->prerelease.empty());
    // Trailing blanks after a pre-release belong to its last identifier.
    EXPECT_EQ(Version::parse("1.2.3-beta \n")->prerelease.back(), "beta \n");
    // A bare hyphen gives one empty identifier, not an empty list. The difference matters for
    // ordering: with an empty list this would be a release and equal to 1.2.3.
    EXPECT_EQ(Version::parse("1.2.3-")->prerelease, (std::vector<std::string>{""}));
}

TEST(Version, OrdersByPrecedence) {
    // Strictly ascending. A numeric identifier sorts below any text, even the empty one, so "0"
    // comes before "". Text compares by character code, which puts Alpha before alpha. Numbers
    // compare by value: beta.2 comes before beta.11, and 1.9.0 before 1.10.0. A pre-release sorts
    // below its release.
    const char* chain[] = {"1.0.0-0",       "1.0.0-",       "1.0.0-Alpha",  "1.0.0-alpha", "1.0.0-alpha.1",
                           "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0",         "1.9.0",        "1.10.0",       "1.99.99",     "2.0.0"};
    const size_t n = sizeof chain / sizeof chain[0];
    for (size_t i = 0; i < n; ++i) {
        // Going through the full square rather than just neighbours also catches an order that is
        // not transitive, and on the diagonal a version that counts as less than itself.
        for (size_t j = 0; j < n; ++j) {
            Version a = *Version::parse(chain[i]);
            Version b = *Version::parse(chain[j]);
            EXPECT_EQ(a < b, i < j) << chain[i] << " < " << chain[j];
            EXPECT_EQ(a == b, i == j) << chain[i] << " == " << chain[j];
        }
    }
    // When one list of identifiers is the start of the other, the shorter sorts first, even if the
    // extra identifier is the lowest number.
    EXPECT_TRUE(*Version::parse("1.0.0-a") < *Version::parse("1.0.0-a.0"));
}

TEST(Version, IgnoresBuildAndLeadingZerosInComparisons) {
    // Versions that differ in build alone are equal, so neither may be less than the other.
    EXPECT_TRUE(*Version::parse("1.2.3+a") == *Version::parse("1.2.3+b"));
    EXPECT_FALSE(*Version::parse("1.2.3+a") < *Version::parse("1.2.3+b"));
    EXPECT_TRUE(*Version::parse("1.0.0-01") == *Version::parse("1.0.0-1"));
    EXPECT_EQ(Version().toString(), "0.0.0");
}

// Numeric identifiers order as numbers whatever their length: past 64 bits
// too, where a registry may list one, with leading zeros not counting.
TEST(Version, NumericIdentifiersOfAnyLengthCompareAsNumbers) {
    // The last two numbers differ in length: compared as text, the one starting with 1 would
    // wrongly sort before the nines. Converted to 64 bits, both would overflow. The text beta
    // still sorts above the longest number.
    const char* ascending[] = {
        "1.0.0-0",
        "1.0.0-9",
        "1.0.0-10",
        "1.0.0-18446744073709551615",   // the largest 64-bit value
        "1.0.0-18446744073709551616",   // one above it
        "1.0.0-99999999999999999999999",
        "1.0.0-100000000000000000000000",
        "1.0.0-beta",
        "1.0.0",
    };
    const size_t n = sizeof ascending / sizeof ascending[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            Version a = *Version::parse(ascending[i]);
            Version b = *Version::parse(ascending[j]);
            EXPECT_EQ(a < b, i < j) << ascending[i] << " < " << ascending[j];
            EXPECT_EQ(a == b, i == j) << ascending[i] << " == " << ascending[j];
        }
    // Equality has to agree with the order here: each pair is equal and not less. "000" must still
    // count as zero once its leading zeros are ignored, and in "07.a" the zero is ignored although
    // another identifier follows.
    for (auto [a, b] : {std::pair{"1.0.0-00018446744073709551616", "1.0.0-18446744073709551616"},
                        std::pair{"1.0.0-000", "1.0.0-0"}, std::pair{"1.0.0-07.a", "1.0.0-7.a"}}) {
        EXPECT_TRUE(*Version::parse(a) == *Version::parse(b)) << a << " == " << b;
        EXPECT_FALSE(*Version::parse(a) < *Version::parse(b)) << a << " < " << b;
    }
}
