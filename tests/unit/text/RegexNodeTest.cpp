/*
 * Compares the regex engine with node's RegExp. A script run under node prints its cases and
 * node's answers as one JSON array, which is parsed with Encoding and replayed through Regex.
 * Matches from both sides are turned into the same short text, so one string comparison covers
 * offsets and groups and gives a readable failure. Without node the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "stdlib/text/Encoding.h"
#include "stdlib/text/Regex.h"

using vesk::stdlib::Encoding;
using vesk::stdlib::JsonType;
using vesk::stdlib::JsonValue;
using vesk::stdlib::Regex;
using vesk::stdlib::RegexMatch;

namespace {

// Returns a reference into the object, so the object must outlive it. The shared null is static
// for the same reason. With repeated keys the first one wins.
const JsonValue& member(const JsonValue& object, const std::string& key) {
    static const JsonValue null;
    for (const auto& [name, value] : object.objectValue)
        if (name == key) return value;
    return null;
}

std::vector<std::string> texts(const JsonValue& array) {
    std::vector<std::string> out;
    for (const JsonValue& element : array.arrayValue) out.push_back(element.stringValue);
    return out;
}

// Gives "start-end" followed by each group in brackets, for example "1-3 [bb]", or "none". The
// overload for JSON must keep exactly this format, or equal matches would compare as different.
std::string describe(const std::optional<RegexMatch>& match) {
    if (!match) return "none";
    std::string out = std::to_string(match->start) + "-" + std::to_string(match->end);
    for (const std::string& group : match->groups) out += " [" + group + "]";
    return out;
}

std::string describe(const JsonValue& expected) {
    if (expected.type == JsonType::Null) return "none";
    // The cast drops the fraction that std::to_string would print for a double: "1" instead of
    // "1.000000".
    std::string out = std::to_string(int64_t(member(expected, "start").numberValue)) + "-" +
                      std::to_string(int64_t(member(expected, "end").numberValue));
    for (const std::string& group : texts(member(expected, "groups"))) out += " [" + group + "]";
    return out;
}

// TEXT_TEST_DIR must be defined by the build as a string literal, and the path may not contain a
// single quote. Errors go to /dev/null, so a missing node shows up as empty output.
std::string runNode() {
    std::string command = std::string("node '") + TEXT_TEST_DIR + "/regex_node_cases.js' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    if (!pipe) return output;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
    return output;
}

} // namespace

// The same patterns and subjects through node's RegExp and through the engine: first match,
// whole-text match, successive matches, template replacement and split must agree.
TEST(RegexNodeComparison, SameAnswersAsNode) {
    std::string output = runNode();
    if (output.empty()) GTEST_SKIP() << "node is not available";
    std::string error;
    JsonValue cases = Encoding::jsonParse(output, &error);
    ASSERT_EQ(error, "");
    // Guards against a script that prints valid JSON with few or no cases, which would let the
    // loop pass without testing much.
    ASSERT_GT(cases.arrayValue.size(), 80u);
    for (const JsonValue& c : cases.arrayValue) {
        std::string pattern = member(c, "pattern").stringValue;
        std::string subject = member(c, "subject").stringValue;
        Regex regex(pattern, member(c, "flags").stringValue);
        std::string where = "/" + pattern + "/ on \"" + subject + "\"";
        ASSERT_TRUE(regex.valid) << where << ": " << regex.error;
        EXPECT_EQ(describe(regex.search(subject)), describe(member(c, "search"))) << where;
        EXPECT_EQ(describe(regex.match(subject)), describe(member(c, "match"))) << where << " (whole text)";
        std::vector<RegexMatch> all = regex.searchAll(subject);
        const JsonValue& expected = member(c, "all");
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // array by the engine's count.
        ASSERT_EQ(all.size(), expected.arrayValue.size()) << where;
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(describe(all[i]), describe(expected.arrayValue[i])) << where << " match " << i;
        std::vector<std::string> templates = texts(member(c, "templates"));
        // Runs parallel to templates: entry i is node's result for template i, so the script must
        // write both lists with the same length.
        std::vector<std::string> replaced = texts(member(c, "replaced"));
        for (size_t i = 0; i < templates.size(); ++i)
            EXPECT_EQ(regex.replaceAll(subject, templates[i]), replaced[i]) << where << " with " << templates[i];
        EXPECT_EQ(regex.split(subject, -1), texts(member(c, "split"))) << where;
    }
}
