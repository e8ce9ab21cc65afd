/*
 * Feeds single lines to the formatter and compares the spacing around operators, commas, colons
 * and braces, and the text of strings and comments. The tables hold odd results as well as tidy
 * ones, so a change to a spacing rule shows up as a failing row.
 */
#include "cli/format/Formatter.h"

#include <gtest/gtest.h>

using vesk::fmt::FormatOptions;
using vesk::fmt::Formatter;

namespace {

// One line in, one line out (the formatter adds the line feed).
std::string formatLine(const std::string& line)
{
    std::string out = Formatter::format(line + "\n", FormatOptions{});
    EXPECT_TRUE(!out.empty() && out.back() == '\n');
    out.pop_back();
    return out;
}

struct Case {
    const char* input;
    const char* expected;
};

TEST(LineSpacing, OperatorsCommasColonsAndBraces)
{
    // Pairs are taken from the left: "a===b" splits into == and =, hence "a == = b". A lone < or -
    // gets no blanks, which keeps "list<int>" and "-1" whole. The keyword rule goes by the letters
    // before the parenthesis, so notif is treated like if.
    const Case cases[] = {
        {"if(x==1){", "if (x == 1) {"},
        {"while(i<10){", "while (i<10) {"},
        {"foo(a,b)", "foo(a, b)"},
        {"let x:int=5", "let x: int = 5"},
        {"a+b", "a + b"},
        {"a-b", "a-b"},
        {"x = -1", "x = -1"},
        {"i++", "i++"},
        {"i--", "i--"},
        {"i+=1", "i += 1"},
        {"x*=2", "x *= 2"},
        {"x/=2", "x /= 2"},
        {"x%=2", "x %= 2"},
        {"x-=2", "x -= 2"},
        {"p->q", "p -> q"},
        {"a&&b||c", "a && b || c"},
        {"a&b", "a&b"},
        {"a<b", "a<b"},
        {"a<=b", "a <= b"},
        {"a>=b", "a >= b"},
        {"if (a!=b) {", "if (a != b) {"},
        {"notif(x)", "notif (x)"},
        {"for(i)", "for (i)"},
        {"switch(x){", "switch (x) {"},
        {"f(){", "f() {"},
        {"x=${", "x = ${"},
        {"arr[i]{", "arr[i] {"},
        {"g({", "g({"},
        {"a , b", "a , b"},
        {"a :b", "a: b"},
        {"case 1 :", "case 1:"},
        {"a::b", "a:: b"},
        {"a===b", "a == = b"},
        {"x = y+", "x = y +"},
        {"x==", "x =="},
        {"a,\tb", "a,\tb"},
        {"list<int>", "list<int>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLine(c.input), c.expected) << "input: " << c.input;
}

// Blanks before a colon all go, not just one, so that formatted text stays as it is.
TEST(LineSpacing, EveryBlankBeforeAColonGoes)
{
    EXPECT_EQ(formatLine("a  :b"), "a: b");
    // Only spaces are removed: the tab before the colon stays.
    EXPECT_EQ(formatLine("a\t:b"), "a\t: b");
}

TEST(LineSpacing, StringsAndCommentsAreCopiedUnchanged)
{
    // Spacing starts again right after the closing quote or the comment's end. An escaped quote
    // keeps the string open, while two backslashes before a quote let it close, so the + after it
    // is spaced.
    const Case cases[] = {
        {"x = \"a=b,c\"", "x = \"a=b,c\""},
        {"x=\"{ a:b }\"", "x = \"{ a:b }\""},
        {"s = \"it's a=b\"", "s = \"it's a=b\""},
        {"s = \"a\\\"b=c\"+d", "s = \"a\\\"b=c\" + d"},
        {"s = \"a\\\\\"+d", "s = \"a\\\\\" + d"},
        {"x = 1 ! note: a=b", "x = 1 ! note: a=b"},
        {"x=1 // note: a=b,c", "x = 1 // note: a=b,c"},
        {"x=1 /* a=b */ y=2", "x = 1 /* a=b */ y = 2"},
        {"x = 'a=b' +c", "x = 'a=b' + c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLine(c.input), c.expected) << "input: " << c.input;
}

} // namespace
