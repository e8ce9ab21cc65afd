/*
 * Checks the table type on frames built from CSV text or from literal rows. Cells stay texts
 * throughout, and each operation decides for itself whether a cell counts as a number, which is
 * why most cases mix numbers, blanks, words and nan. Small helpers build a one-column frame and
 * read the first cell of each row, so that sorting and filtering can be compared as plain lists.
 * Transforms give a new frame and leave the receiver as it was.
 */
#include "stdlib/data/DataFrame.h"

#include <gtest/gtest.h>

#include <set>

using namespace vesk::stdlib;

namespace {

DataFrame people() { return DataFrame::fromCSV("name,age\nann,30\nbob,\ncid,x\n", ','); }

std::vector<std::string> firstCells(const DataFrame& frame) {
    std::vector<std::string> cells;
    for (const auto& row : frame.rows()) cells.push_back(row.empty() ? "<none>" : row[0]);
    return cells;
}

DataFrame oneColumn(std::vector<std::string> cells) {
    std::vector<DataFrame::Row> rows;
    for (auto& cell : cells) rows.push_back({cell});
    return DataFrame({"x"}, rows);
}

} // namespace

TEST(DataFrame, AggregatesReadNumericCellsOnly) {
    DataFrame frame = people();
    EXPECT_EQ(frame.columns(), (std::vector<std::string>{"name", "age"}));
    EXPECT_EQ(frame.rowCount(), 3u);
    // Only the cells that hold numbers take part in the sums; count takes every cell that is
    // there and not empty, numeric or not.
    EXPECT_EQ(frame.count("age"), 2);
    EXPECT_EQ(frame.sum("age"), 30.0);
    EXPECT_EQ(frame.mean("age"), 30.0);
    EXPECT_EQ(frame.count("name"), 3);
    EXPECT_EQ(frame.min("age"), 30.0);
    EXPECT_EQ(frame.max("age"), 30.0);
    EXPECT_EQ(frame.sum("nosuch"), 0.0);
    EXPECT_EQ(frame.columnIndex("nosuch"), -1);
    EXPECT_TRUE(frame.column("nosuch").empty());

    DataFrame numbers = oneColumn({" 7", "7 ", "1e3", "0x10", "", "   ", "-5", "nan", "null", "NaN"});
    // Leading blanks are allowed in a number but trailing ones are not, so " 7" counts and "7 "
    // does not. The numeric cells are " 7", "1e3", "0x10" and "-5", which sum to 1018; the mean
    // divides by these four, not by the nine that count() reports.
    EXPECT_EQ(numbers.sum("x"), 7 + 1000 + 16 - 5);
    EXPECT_EQ(numbers.count("x"), 9); // all but the empty cell; three blanks are not empty
    EXPECT_EQ(numbers.mean("x"), (7 + 1000 + 16 - 5) / 4.0);
    EXPECT_EQ(numbers.min("x"), -5.0);
    EXPECT_EQ(numbers.max("x"), 1000.0);
}

TEST(DataFrame, RaggedRowsAndRepeatedNames) {
    DataFrame repeated({"a", "b", "a"}, {{"1", "2", "3"}});
    EXPECT_EQ(repeated.columnIndex("a"), 0);
    EXPECT_EQ(repeated.column("a"), (std::vector<std::string>{"1"}));
    // A repeated name resolves in two ways: lookup by name finds the first column, while the row
    // object keeps the value of the last.
    EXPECT_EQ(repeated.rowObject(0), (std::unordered_map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
    DataFrame shortRow({"a", "b"}, {{"1"}});
    EXPECT_EQ(shortRow.column("b"), (std::vector<std::string>{""}));
    EXPECT_EQ(shortRow.count("b"), 0);
    EXPECT_EQ(shortRow.rowObject(0).size(), 1u);
    EXPECT_TRUE(shortRow.row(1).empty());
    EXPECT_TRUE(shortRow.rowObject(1).empty());
    EXPECT_EQ(DataFrame::fromCSV("", ',').columnCount(), 0u);
    EXPECT_EQ(DataFrame::fromCSV("a,b", ',').rowCount(), 0u);
    // The argument may be a path or CSV text. 300 characters exceed the usual 255-byte limit on a
    // file name, so looking it up as a path fails, and it must still be taken as text.
    EXPECT_EQ(DataFrame::fromCSV(std::string(300, 'q'), ',').columns().front().size(), 300u);
    EXPECT_EQ(DataFrame::fromCSV("/", ',').columnCount(), 0u);  // an existing directory reads as no records
}

TEST(DataFrame, TransformsReturnNewFrames) {
    DataFrame frame({"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
    EXPECT_EQ(frame.select({"b", "zzz", "b"}).columns(), (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(frame.select({}).toString(), "[Empty DataFrame]");
    // The row count survives without any columns, so it cannot be derived from the cells.
    EXPECT_EQ(frame.select({}).rowCount(), 3u);
    EXPECT_EQ(frame.drop("a").drop("b").rowCount(), 3u);
    EXPECT_EQ(frame.head(0).rowCount(), 0u);
    EXPECT_EQ(frame.head(100).rowCount(), 3u);
    EXPECT_EQ(firstCells(frame.tail(2)), (std::vector<std::string>{"3", "5"}));
    // The largest count must be cut to the number of rows without overflowing.
    EXPECT_EQ(firstCells(frame.head(uint64_t(-1))).size(), 3u);
    DataFrame renamed = DataFrame({"a", "b", "a"}, {}).renameColumn("a", "c");
    EXPECT_EQ(renamed.columns(), (std::vector<std::string>{"c", "b", "a"}));
    DataFrame added = frame.addColumn("c", {"x"});
    EXPECT_EQ(added.rows()[0].back(), "x");
    EXPECT_EQ(added.rows()[2].back(), "");
    // Values past the last row are dropped; missing ones, as above, become empty cells.
    EXPECT_EQ(frame.addColumn("c", {"1", "2", "3", "4", "5"}).rows()[2].size(), 3u);
    EXPECT_EQ(frame.columns().size(), 2u);  // the receiver never changes
}

TEST(DataFrame, SortByOrdersNumbersThenTexts) {
    EXPECT_EQ(firstCells(oneColumn({"10", "9", "100"}).sortBy("x", true)), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(firstCells(oneColumn({"10", "9", "100"}).sortBy("x", false)), (std::vector<std::string>{"100", "10", "9"}));
    // Texts compare by byte, which puts capitals before small letters.
    EXPECT_EQ(firstCells(oneColumn({"b", "a", "C"}).sortBy("x", true)), (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_EQ(firstCells(oneColumn({"", "x", "5"}).sortBy("x", true)), (std::vector<std::string>{"", "5", "x"}));
    EXPECT_EQ(firstCells(oneColumn({"", "x", "5"}).sortBy("x", false)), (std::vector<std::string>{"x", "5", ""}));
    // A mix whose pairwise comparison would cycle, plus not-a-number cells: the order is total,
    // every row comes back once, and sorting again changes nothing.
    std::vector<std::string> mixed;
    // The cycle: 9 is below 10 as a number, "10" is below "1a" as text, and "1a" is below "9" as
    // text. Each of the eight cells appears 25 times, so the empty ones fill places 0 to 24 and
    // "-inf" starts at 25. "b" comes last, although "nan" would follow it as text.
    for (int i = 0; i < 200; ++i) mixed.push_back(std::vector<std::string>{"9", "10", "1a", "nan", "", "-inf", "NaN", "b"}[i % 8]);
    DataFrame sorted = oneColumn(mixed).sortBy("x", true);
    auto cells = firstCells(sorted);
    EXPECT_EQ(std::multiset<std::string>(cells.begin(), cells.end()), std::multiset<std::string>(mixed.begin(), mixed.end()));
    EXPECT_EQ(cells.front(), "");
    EXPECT_EQ(cells[25], "-inf");
    EXPECT_EQ(cells.back(), "b");
    EXPECT_EQ(firstCells(sorted.sortBy("x", true)), cells);
    EXPECT_EQ(firstCells(oneColumn({"2", "1"}).sortBy("nosuch", true)), (std::vector<std::string>{"2", "1"}));
}

TEST(DataFrame, FilterComparesNumbersOrTexts) {
    struct Case {
        std::vector<std::string> cells;
        std::string op, value;
        std::vector<std::string> kept;
    };
    // Two numbers compare as numbers, otherwise both sides compare as text: "10" passes > 9 by
    // value and "x" by its byte. An operator that is not known, such as "=", keeps no row.
    const Case cases[] = {
        {{"10", "9", "x", ""}, ">", "9", {"10", "x"}},
        {{"12", "a1", "7"}, "contains", "1", {"12", "a1"}},
        {{"12", ""}, "contains", "", {"12", ""}},
        {{"1", "2"}, "==", "1.0", {"1"}},
        {{"1", "2"}, "!=", "1", {"2"}},
        {{"1", "2"}, "=", "1", {}},
        {{"1", "3"}, "<=", "2", {"1"}},
        {{"b", "a"}, ">=", "b", {"b"}},
        {{"nan", "1"}, "!=", "1", {"nan"}},
    };
    for (const Case& c : cases) EXPECT_EQ(firstCells(oneColumn(c.cells).filter("x", c.op, c.value)), c.kept) << c.op << c.value;
    // An unknown column filters nothing, whereas an unknown operator drops every row.
    EXPECT_EQ(oneColumn({"1", "2"}).filter("nosuch", "==", "1").rowCount(), 2u);
}

TEST(DataFrame, TextForms) {
    EXPECT_EQ(DataFrame({"a", "bb"}, {{"1", "2"}}).toString(), "| a | bb |\n|---|----|\n| 1 | 2  |\n[1 rows x 2 columns]");
    std::vector<DataFrame::Row> twelve(12, DataFrame::Row{"1", "2"});
    std::string text = DataFrame({"a", "b"}, twelve).toString();
    // Ten rows are printed at most, so twelve leave two for the note and exactly ten leave none.
    EXPECT_NE(text.find("... (2 more rows) ...\n[12 rows x 2 columns]"), std::string::npos);
    twelve.resize(10);
    EXPECT_EQ(DataFrame({"a", "b"}, twelve).toString().find("more rows"), std::string::npos);
    EXPECT_EQ(DataFrame().toString(), "[Empty DataFrame]");
    // A column without numbers still has its count, with 0.00 for the other figures.
    EXPECT_EQ(people().describe(), "=== DataFrame Summary (3 rows, 2 columns) ===\n"
                                   "  [name] count: 3, mean: 0.00, min: 0.00, max: 0.00\n"
                                   "  [age] count: 2, mean: 30.00, min: 30.00, max: 30.00\n");
    EXPECT_EQ(DataFrame({"a", "b"}, {{"1;2", "x"}}).toCSV(';'), "a;b\n\"1;2\";x\n");
    EXPECT_EQ(DataFrame().toCSV(','), "\n");
}
