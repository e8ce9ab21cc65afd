/*
 * Registers source texts in an engine, reports records at chosen lines and columns, and compares
 * the printed blocks character by character. A block is a heading, a location line, an excerpt
 * with carets if the file's text is known, and the notes. Formatting a record gives that block;
 * printing the engine adds an empty line after it. Columns and lengths count bytes while carets
 * are placed by character, which the largest table works through.
 */
#include "frontend/DiagnosticEngine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vesk;

namespace {

// The 0 between column and length is the same for each record, so the excerpt has to be found from
// line and column alone.
Diagnostic at(uint64_t line, uint64_t column, uint64_t length, std::vector<DiagnosticNote> notes = {},
              std::string code = "E0002", std::string file = "main.vesk") {
    return Diagnostic{Severity::Error, code, "unexpected character '$'",
                      SourceLocation(FilePath(file), line, column, 0, length), std::move(notes)};
}

} // namespace

TEST(DiagnosticFormat, PrintsTheFiveLineBlockAndAnEmptyLine) {
    DiagnosticEngine engine;
    engine.sources["main.vesk"] = "fn main() {\n}\nlet $x = 5\n";
    // Column 5 is the $ after the four bytes of "let ", so four blanks precede the caret.
    engine.report(at(3, 5, 1));
    std::ostringstream out;
    engine.printAll(out);
    EXPECT_EQ(out.str(),
              "error[E0002]: unexpected character '$'\n"
              "  --> main.vesk:3:5\n"
              "   |\n"
              " 3 | let $x = 5\n"
              "   |     ^\n"
              "\n");
}

TEST(DiagnosticFormat, EmptyEnginePrintsNothingAndTwoBlocksAreSeparated) {
    DiagnosticEngine engine;
    std::ostringstream empty;
    engine.printAll(empty);
    EXPECT_EQ(empty.str(), "");
    EXPECT_FALSE(engine.hasErrors);

    // No text is registered for a.vesk, so the block ends after the bar. An empty code drops the
    // brackets from the heading.
    engine.error("E0001", "first", SourceLocation(FilePath("a.vesk"), 1, 1, 0, 0), {});
    engine.error("", "second", SourceLocation(FilePath("a.vesk"), 2, 1, 0, 0), {});
    EXPECT_TRUE(engine.hasErrors);
    std::ostringstream out;
    engine.printAll(out);
    EXPECT_EQ(out.str(), "error[E0001]: first\n  --> a.vesk:1:1\n   |\n\n"
                         "error: second\n  --> a.vesk:2:1\n   |\n\n");
}

TEST(DiagnosticFormat, NotesTakeTheirLabels) {
    DiagnosticEngine engine;
    Diagnostic d = at(1, 1, 1, {{"expected", "a name"}, {"help", "rename it"}, {"", "plain"}, {"Help", "capital"}});
    // A bar line precedes the help note, an empty label prints as note, and Help with a capital
    // gets no bar.
    EXPECT_EQ(engine.formatDiagnostic(d),
              "error[E0002]: unexpected character '$'\n"
              "  --> main.vesk:1:1\n"
              "   |\n"
              "   = expected: a name\n"
              "   |\n"
              "   = help: rename it\n"
              "   = note: plain\n"
              "   = Help: capital\n");
}

TEST(DiagnosticFormat, SeverityWords) {
    DiagnosticEngine engine;
    Diagnostic d = at(1, 1, 1, {}, "");
    std::vector<std::pair<Severity, std::string>> cases = {
        {Severity::Error, "error: "}, {Severity::Warning, "warning: "}, {Severity::Note, "note: "},
        {Severity::Help, "help: "}, {static_cast<Severity>(7), "error: "}};
    for (auto& [severity, heading] : cases) {
        d.severity = severity;
        EXPECT_EQ(engine.formatDiagnostic(d).rfind(heading, 0), 0u) << heading;
    }
    // d still carries the loop's last severity, the cast value 7, which is headed as an error but
    // does not set hasErrors.
    engine.report(d); // a help-level record does not make the run fail
    EXPECT_FALSE(engine.hasErrors);
}

struct ExcerptCase {
    const char* text;
    uint64_t line, column, length;
    const char* expected; // the excerpt and marker lines
};

TEST(DiagnosticFormat, ExcerptAndMarkerLines) {
    std::string hundredLines;
    for (int i = 1; i < 100; ++i)
        hundredLines += "\n";
    hundredLines += "x";
    // For the quoted é€ at column 9, the eight bytes before the $ are five characters, so five
    // blanks precede the caret. Length 5 on €é spans 3 + 2 bytes and gives two carets. A length
    // that runs into later lines is cut at the excerpt's end: from column 5 of the 8-byte line
    // ending in abc that leaves four carets, and a carriage return there adds a fifth.
    ExcerptCase cases[] = {
        {"let x", 1, 1, 1, " 1 | let x\n   | ^\n"},
        {"let x", 2, 1, 1, " 2 | \n   | ^\n"},                      // past the last line
        {"let x\n", 2, 1, 0, " 2 | \n   | ^\n"},                     // after the final line feed
        {"", 1, 3, 1, " 1 | \n   |   ^\n"},                          // empty text, column past the end
        {"let x", 0, 0, 4, " 0 | \n   | ^\n"},                       // line 0, column 0
        {"\tlet\tx", 1, 6, 1, " 1 | \tlet\tx\n   | \t   \t^\n"},    // tabs are kept
        {"a\r\nb", 1, 1, 1, " 1 | a\r\n   | ^\n"},                   // carriage return stays
        // One place per UTF-8 character before the caret and under it (columns count bytes).
        {"\"\xC3\xA9\xE2\x82\xAC\" $", 1, 9, 1, " 1 | \"\xC3\xA9\xE2\x82\xAC\" $\n   |      ^\n"},
        {"x \xE2\x82\xAC\xC3\xA9 y", 1, 3, 5, " 1 | x \xE2\x82\xAC\xC3\xA9 y\n   |   ^^\n"},
        {"\xC3\xA9", 1, 1, 6, " 1 | \xC3\xA9\n   | ^\n"},               // a length past the line end
        // The carets stop at the end of the excerpt line, whatever the length.
        {"let x", 1, 1, 5, " 1 | let x\n   | ^^^^^\n"},
        {"let x", 1, 1, 6, " 1 | let x\n   | ^^^^^\n"},
        {"let x", 1, 5, 2, " 1 | let x\n   |     ^\n"},
        {"s = \"abc\nmore\nlines", 1, 5, 15, " 1 | s = \"abc\n   |     ^^^^\n"},
        {"s = \"abc\r\nmore", 1, 5, 10, " 1 | s = \"abc\r\n   |     ^^^^^\n"},
        // A byte-order mark is no part of the first line; columns count from after it.
        {"\xEF\xBB\xBFlet $", 1, 5, 1, " 1 | let $\n   |     ^\n"},
        {"\xEF\xBB\xBF\nlet $", 1, 1, 1, " 1 | \n   | ^\n"},
        {"x\n\xEF\xBB\xBF$", 2, 1, 3, " 2 | \xEF\xBB\xBF$\n   | ^\n"}, // only the first line's
        {"\n\n\n\n\n\n\n\n\nten", 10, 1, 3, "10 | ten\n   | ^^^\n"},
        {hundredLines.c_str(), 100, 1, 1, "100 | x\n   | ^\n"},
    };
    for (const ExcerptCase& c : cases) {
        // A new engine for each row keeps earlier records out of the printed text.
        DiagnosticEngine engine;
        engine.sources["f.vesk"] = c.text;
        Diagnostic d = at(c.line, c.column, c.length, {}, "E0002", "f.vesk");
        std::string head = "error[E0002]: unexpected character '$'\n  --> f.vesk:" + std::to_string(c.line) + ":" +
                           std::to_string(c.column) + "\n   |\n";
        EXPECT_EQ(engine.formatDiagnostic(d), head + c.expected) << c.text;
        std::ostringstream printed;
        engine.report(d);
        engine.printAll(printed);
        EXPECT_EQ(printed.str(), head + c.expected + "\n") << c.text;
    }
}

TEST(DiagnosticFormat, UnregisteredFileDropsExcerptAndPathsMatchExactly) {
    DiagnosticEngine engine;
    // Lookup compares the path as spelled, so ./main.vesk is not found for main.vesk. The excerpt
    // is left out, and the help note's own bar follows the first one directly.
    engine.sources["./main.vesk"] = "let $x = 5";
    EXPECT_EQ(engine.formatDiagnostic(at(1, 5, 1, {{"help", "h"}})),
              "error[E0002]: unexpected character '$'\n  --> main.vesk:1:5\n   |\n   |\n   = help: h\n");
}

TEST(DiagnosticFormat, ALaterTextReplacesTheEarlierOne) {
    DiagnosticEngine engine;
    engine.sources["main.vesk"] = "old";
    engine.sources["main.vesk"] = "new";
    EXPECT_NE(engine.formatDiagnostic(at(1, 1, 1)).find(" 1 | new\n"), std::string::npos);
}

TEST(DiagnosticEngine, RecordsInOrderWithoutDeduplication) {
    DiagnosticEngine engine;
    for (int i = 0; i < 3; ++i)
        engine.error("E0002", "same", SourceLocation(), {{"found", "x"}});
    ASSERT_EQ(engine.diagnostics.size(), 3u);
    EXPECT_EQ(engine.diagnostics[2].notes[0].label, "found");
    EXPECT_EQ(engine.diagnostics[0].location.file.str(), "");
    EXPECT_EQ(engine.diagnostics[0].location.line, 1u);
}
