// The advice "did you mean" gives for a misspelt member.
#include <gtest/gtest.h>

#include "checker/NearestName.h"

namespace vesk {
namespace {

TEST(NearestName, PicksTheCloseCandidateOrNone) {
    const std::vector<std::string_view> math = {"abs", "ceil", "cos", "exp", "floor", "log", "max",
                                                "min", "pow", "round", "sin", "sqrt", "tan"};
    struct Case {
        const char* wanted;
        std::vector<std::string_view> candidates;
        const char* expected;
    };
    const Case cases[] = {
        {"PI", {"pi", "pow"}, "pi"},              // another letter case wins over any edit
        {"PI", math, ""},                          // two edits from pow: too far for two letters
        {"sqr", math, "sqrt"},                     // one insertion
        {"flor", math, "floor"},
        {"nmae", {"name", "x", "norm"}, "name"},   // a swap costs two edits, a third of four rounded up
        {"lenght", {"length", "height"}, "length"}, // both two edits: the first wins
        {"somethingElse", {"name", "x"}, ""},
        {"x", {"y"}, "y"},                         // one letter always allows one edit
        {"", {"a"}, "a"},
        {"abc", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestName(c.wanted, c.candidates), c.expected) << c.wanted;
}

} // namespace
} // namespace vesk
