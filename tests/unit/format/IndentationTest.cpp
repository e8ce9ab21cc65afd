#include "cli/format/Formatter.h"

#include <gtest/gtest.h>

using vesk::fmt::FormatOptions;
using vesk::fmt::Formatter;

namespace {

std::string format(const std::string& text) { return Formatter::format(text, FormatOptions{}); }

TEST(Indentation, BracesSetTheLevelWhateverTheInputIndentation)
{
    EXPECT_EQ(format("function main() {\n"
                     "println(1)\n"
                     "          if (a!=b) {\n"
                     "x=1\n"
                     "   }\n"
                     "}\n"),
              "function main() {\n"
              "    println(1)\n"
              "    if (a != b) {\n"
              "        x = 1\n"
              "    }\n"
              "}\n");
}

TEST(Indentation, LeadingClosersAndSurplusBraces)
{
    EXPECT_EQ(format("a {\nb(\nc\n)\n} else {\nd\n}\n"),
              "a {\n    b(\n    c\n)\n} else {\n    d\n}\n");
    // Unbalanced closing braces never indent below zero.
    EXPECT_EQ(format("}\n}}\nx\n"), "}\n}}\nx\n");
    EXPECT_EQ(format("x = [\n1\n]\n"), "x = [\n1\n]\n");
}

TEST(Indentation, LinesStartingWithSquareBracketsInsideBlocks)
{
    // Each leading "]" or ")" takes one level off the line's own column; brackets opened
    // on earlier lines add none.
    EXPECT_EQ(format("a {\n"
                     "b {\n"
                     "c {\n"
                     "x = [\n"
                     "1\n"
                     "]\n"
                     "y([\n"
                     "2\n"
                     "])\n"
                     "z([[\n"
                     "]])\n"
                     "] + w\n"
                     "}\n"
                     "}\n"
                     "}\n"),
              "a {\n"
              "    b {\n"
              "        c {\n"
              "            x = [\n"
              "            1\n"
              "        ]\n"
              "            y([\n"
              "            2\n"
              "    ])\n"
              "            z([[\n"
              "]])\n"
              "        ] + w\n"
              "        }\n"
              "    }\n"
              "}\n");
    // Inside a colon block the line stays deeper than the block's opener.
    EXPECT_EQ(format("switch (v) {\n"
                     "case 1:\n"
                     "    z = [\n"
                     "    3\n"
                     "    ]\n"
                     "    f([\n"
                     "    ])\n"
                     "}\n"),
              "switch (v) {\n"
              "    case 1:\n"
              "        z = [\n"
              "        3\n"
              "        ]\n"
              "        f([\n"
              "        ])\n"
              "}\n");
}

TEST(Indentation, ColonBlocksFollowTheInputIndentation)
{
    EXPECT_EQ(format("switch (x) {\n"
                     "case 1:\n"
                     "      a()\n"
                     "      b()\n"
                     "case 2 :\n"
                     "c()\n"
                     "}\n"),
              "switch (x) {\n"
              "    case 1:\n"
              "        a()\n"
              "        b()\n"
              "    case 2:\n"
              "    c()\n"
              "}\n");
    // A colon inside an unbalanced line opens nothing.
    EXPECT_EQ(format("x: {\n  y\n}\n"), "x: {\n    y\n}\n");
    // Nested colon blocks close together when a shallower line comes.
    EXPECT_EQ(format("a:\n  b:\n    c\nd\n"), "a:\n    b:\n        c\nd\n");
}

TEST(Indentation, ClosingAnOuterBraceEndsTheColonBlock)
{
    EXPECT_EQ(format("f {\n    case 1:\n        x\n        }\ny\n"),
              "f {\n    case 1:\n        x\n}\ny\n");
}

TEST(Indentation, LinesInsideAColonBlockStayDeeperThanItsOpener)
{
    // The closing parenthesis would otherwise come out level with "case", and formatting
    // the result again would move it.
    const std::string input = "switch (x) {\n"
                              "    case 1:\n"
                              "        foo(\n"
                              "            a\n"
                              "        )\n"
                              "}\n";
    EXPECT_EQ(format(input), "switch (x) {\n"
                             "    case 1:\n"
                             "        foo(\n"
                             "        a\n"
                             "        )\n"
                             "}\n");
}

TEST(Indentation, BlockComments)
{
    EXPECT_EQ(format("a {\n/* a { */\nb\n}\n"), "a {\n    /* a { */\n    b\n}\n");
    EXPECT_EQ(format("a {\n   /* one\n      two=3 {\n three */\nb\n}\n"),
              "a {\n    /* one\n    two=3 {\n    three */\n    b\n}\n");
    // A comment that opens after code keeps its lines too.
    EXPECT_EQ(format("x=1 /* one {\n  two=2\n */ y\n"), "x = 1 /* one {\ntwo=2\n*/ y\n");
    // Code after a comment on a comment line still counts its braces.
    EXPECT_EQ(format("/* c */ fn main() {\nx\n}\n"), "/* c */ fn main() {\n    x\n}\n");
    // Never closed: every later line is kept as it is, at the level where it opened.
    EXPECT_EQ(format("a {\n/* open\nx=1\n\n   y {\n"), "a {\n    /* open\n    x=1\n\n    y {\n");
}

TEST(Indentation, LineCommentsNeitherSpaceNorCountBraces)
{
    EXPECT_EQ(format("a {\n// expect: {a=1\nb\n}\n"), "a {\n    // expect: {a=1\n    b\n}\n");
    EXPECT_EQ(format("a {\n! note {\nb\n}\n"), "a {\n    ! note {\n    b\n}\n");
    EXPECT_EQ(format("if (a) { // \"unclosed\nb\n}\n"), "if (a) { // \"unclosed\n    b\n}\n");
}

TEST(Indentation, TabsAndIndentSize)
{
    FormatOptions tabs;
    tabs.useTabs = true;
    EXPECT_EQ(Formatter::format("a {\nb\n}\n", tabs), "a {\n\t\t\t\tb\n}\n");
    // A leading tab counts as indentSize blanks when blocks are measured.
    EXPECT_EQ(format("a:\n\tb\n    c\nd\n"), "a:\n    b\n    c\nd\n");
    FormatOptions flat;
    flat.indentSize = 0;
    EXPECT_EQ(Formatter::format("a {\n  b\n}\n", flat), "a {\nb\n}\n");
}

TEST(Indentation, HostileNestingStaysBounded)
{
    std::string text(100000, '{');
    text += "\nx\n";
    std::string out = format(text);
    // Adjacent braces gain a blank each; the depth of the indentation is what is capped.
    EXPECT_LT(out.size(), 2 * text.size() + 1000);
}

TEST(EndOfText, LineEndsAndBlankLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "\n"},
        {"\n\n   \n", "\n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a", "a\n"},
        {"a\n\n\n\n", "a\n"},
        {"a\n\n\nb\n", "a\n\n\nb\n"},
        {"a   \t\n", "a\n"},
        {"a\vb\n", "a\vb\n"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(format(input), expected) << "input: " << input;

    FormatOptions keep;
    keep.trimTrailingBlankLines = false;
    keep.ensureFinalNewline = false;
    EXPECT_EQ(Formatter::format("a\n\n", keep), "a\n\n");
    EXPECT_EQ(Formatter::format("", keep), "");
}

TEST(Strings, AStringThatSpansLinesIsCopiedUnchanged)
{
    const std::string input = "fn f() {\n"
                              "let s: string = \"first {\n"
                              "   indented a=b,c   \n"
                              "\n"
                              "  \t\n"
                              "  /* not a comment\n"
                              "last\" + g(x,y) {\n"
                              "z\n"
                              "}\n"
                              "}\n";
    EXPECT_EQ(format(input), "fn f() {\n"
                             "    let s: string = \"first {\n"
                             "   indented a=b,c   \n"
                             "\n"
                             "  \t\n"
                             "  /* not a comment\n"
                             "last\" + g(x, y) {\n"
                             "        z\n"
                             "    }\n"
                             "}\n");
}

TEST(Strings, EscapesAndCarriageReturnsInsideStrings)
{
    // An escaped quote does not end the string; an escaped backslash does not escape the quote.
    EXPECT_EQ(format("s = \"a \\\"\n  b=c\"\nx=1\n"), "s = \"a \\\"\n  b=c\"\nx = 1\n");
    EXPECT_EQ(format("s = \"a\\\\\"\n  x=1\n"), "s = \"a\\\\\"\nx = 1\n");
    // Carriage returns that belong to a string stay; the others go.
    EXPECT_EQ(format("s = \"a\r\nb\"\r\nx\r\n"), "s = \"a\r\nb\"\nx\n");
    // A comment opener inside a string opens nothing.
    EXPECT_EQ(format("s = \"/* x\"\ny=1\n"), "s = \"/* x\"\ny = 1\n");
}

} // namespace
