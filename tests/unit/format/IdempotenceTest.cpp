/*
 * Formats each text twice and fails when the second pass changes what the first produced. One test
 * takes the sources in the repository, the other builds thousands of random texts. Only stability
 * is checked: a wrong but stable layout passes here.
 */
#include "cli/format/Formatter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using vesk::fmt::FormatOptions;
using vesk::fmt::Formatter;

namespace {

::testing::AssertionResult formatsToItself(const std::string& text, const FormatOptions& options)
{
    const std::string once = Formatter::format(text, options);
    const std::string twice = Formatter::format(once, options);
    if (once == twice)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "formatting again changed the text\n--- once:\n"
                                         << once << "--- twice:\n" << twice;
}

// Every .vesk file of the repository's tests and examples, found when the test runs.
TEST(Idempotence, RepositorySources)
{
    namespace fs = std::filesystem;
    const fs::path root = VESK_SOURCE_DIR;
    size_t files = 0;
    for (const char* folder : {"tests", "examples"}) {
        // A missing folder is skipped, so the count at the end is what stops the test from passing
        // without having read anything.
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".vesk")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // A failure here does not end the loop, so one run lists the other unstable files too.
            EXPECT_TRUE(formatsToItself(text.str(), FormatOptions{})) << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

// Random texts built from fragments that stress the layout rules: braces, colon blocks,
// parentheses, comments, strings that span lines, escapes and odd indentation.
TEST(Idempotence, GeneratedTexts)
{
    const char* fragments[] = {
        "if(x==1){", "}", "} else {", "case 1:", "default :", "a:", "x: {", "foo(", ")", "])",
        "a,b", "x=-1", "i++", "a  :b", "a===b", "p->q", "a&&b||c", "/* c {", "*/", "/* a */ b {",
        "// c: {", "! note {", "s = \"a {", "b=c\"", "\"", "\\\"", "x = \"q\\\\\"", "'a=b'", "{{",
        "}}", ":", "x=${", "notif(x)", "a\tb", "y+", "\t", "", "z", "w:int=5", "=", ",", "\r",
    };
    const char* indents[] = {"", " ", "  ", "    ", "\t", "        ", "   \t"};
    // With a fixed seed mt19937 gives the same sequence on each platform. Taking remainders keeps
    // it so, as the results of the standard distributions vary between libraries.
    std::mt19937 random(20261214);
    FormatOptions tabs;
    tabs.useTabs = true;
    tabs.indentSize = 2;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // random() % 12 is 0 to 11, so a text has 1 to 12 lines, each of 1 to 3 fragments.
        int lines = 1 + static_cast<int>(random() % 12);
        for (int l = 0; l < lines; ++l) {
            text += indents[random() % std::size(indents)];
            int parts = 1 + static_cast<int>(random() % 3);
            // Fragments are joined without a separator, so a quote or comment opener can swallow
            // what follows, even on later lines.
            for (int p = 0; p < parts; ++p)
                text += fragments[random() % std::size(fragments)];
            text += '\n';
        }
        ASSERT_TRUE(formatsToItself(text, FormatOptions{})) << "input:\n" << text;
        ASSERT_TRUE(formatsToItself(text, tabs)) << "input with tabs:\n" << text;
    }
}

} // namespace
