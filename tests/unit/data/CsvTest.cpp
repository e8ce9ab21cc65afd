/*
 * Checks CSV in both directions on small texts: parsing, quoting, whole-file read and write, and
 * the reader and writer that work a record at a time. Parsing and quoting are compared with exact
 * tables and strings, then joined by a round trip that must give the same table back. File tests
 * write to a path of their own, compare the bytes and remove the file. Failures are expected as
 * return values, false or an empty table, not as exceptions.
 */
#include "stdlib/data/Csv.h"
#include "stdlib/data/CsvReader.h"
#include "stdlib/data/CsvWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace vesk::stdlib;

namespace {

// Reads in binary mode, so line ends and quotes are compared byte for byte as they were written.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test processes that run at the same time from sharing a file.
std::string tempPath(const char* name) { return ::testing::TempDir() + "vesk_csv_" + std::to_string(getpid()) + name; }

} // namespace

TEST(Csv, ParseFollowsTheRecordGrammar) {
    struct Case {
        std::string text;
        CsvTable expected;
    };
    // A line end closes a record and opens none, so "a,b\n" is one record, yet "\n" alone is one
    // record with one empty field. Only \r\n counts as a single line end: "a\n\rb" has an empty
    // record in the middle. A last record that is just an empty quoted field vanishes unless a
    // line end follows it.
    const Case cases[] = {
        {"", {}},
        {"\n", {{""}}},
        {"a,b\n", {{"a", "b"}}},
        {"a,b", {{"a", "b"}}},
        {"a,", {{"a", ""}}},
        {",\n", {{"", ""}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"a\rb", {{"a"}, {"b"}}},
        {"a\r\nb", {{"a"}, {"b"}}},
        {"a\n\rb", {{"a"}, {""}, {"b"}}},
        {"ab\"cd\"ef", {{"abcdef"}}},
        {"\"a\"b,c", {{"ab", "c"}}},
        {"\"a\"\"b\"", {{"a\"b"}}},
        {"\"x,\r\ny\",z", {{"x,\r\ny", "z"}}},
        {"\"abc", {{"abc"}}},
        {"a\"b,c", {{"ab,c"}}},
        {"\"\"", {}},
        {"\"\",x", {{"", "x"}}},
        {"x\n\"\"", {{"x"}}},
        {"\"\"\n", {{""}}},
        {" a , b ", {{" a ", " b "}}},
    };
    for (const Case& c : cases) EXPECT_EQ(CSV::parse(c.text, ','), c.expected) << c.text;
    EXPECT_EQ(CSV::parse("a;b", ';'), (CsvTable{{"a", "b"}}));
    // A delimiter equal to a special byte takes that byte's first role.
    EXPECT_EQ(CSV::parse("a\"b", '"'), (CsvTable{{"ab"}}));
    EXPECT_EQ(CSV::parse("a\nb", '\n'), (CsvTable{{"a", "b"}}));
}

TEST(Csv, ObjectsMapColumnsByName) {
    EXPECT_TRUE(CSV::parseObjects("a,b\n", ',').empty());
    // The record "1" is too short to have a key b, and the third field of "1,2,3" has no header
    // and is dropped.
    auto objects = CSV::parseObjects("a,b\n1\n1,2,3\n", ',');
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], (CsvObject{{"a", "1"}}));
    EXPECT_EQ(objects[1], (CsvObject{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(CSV::parseObjects("a,a\n1,2", ',')[0], (CsvObject{{"a", "2"}}));
    EXPECT_EQ(CSV::stringifyObjects({{{"b", "2"}, {"c", "3"}}, {}}, {"a", "b"}, ','), "a,b\n,2\n,\n");
}

TEST(Csv, WritingQuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(escapeCSVField("", ','), "");
    EXPECT_EQ(escapeCSVField("x y", ','), "x y");
    EXPECT_EQ(escapeCSVField("a,b", ','), "\"a,b\"");
    EXPECT_EQ(escapeCSVField("say \"hi\"", ','), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(escapeCSVField("a,b", ';'), "a,b");
    EXPECT_EQ(escapeCSVField("a\rb", ';'), "\"a\rb\"");
    EXPECT_EQ(CSV::stringify({{"a", "b"}, {}, {"c"}}, ','), "a,b\n\nc\n");
    EXPECT_EQ(CSV::stringify({}, ','), "");
    // What is written reads back as the same table.
    CsvTable tricky{{"", "\"", ",", "\r\n", " x "}, {"\n"}};
    // The table has no empty row on purpose: {} is written as a bare line end, which parses as a
    // row with one empty field.
    EXPECT_EQ(CSV::parse(CSV::stringify(tricky, ','), ','), tricky);
}

TEST(Csv, FilesReportEveryFailure) {
    std::string path = tempPath("write.csv");
    EXPECT_TRUE(CSV::write(path, {{"a", "b"}}, ','));
    EXPECT_EQ(slurp(path), "a,b\n");
    EXPECT_EQ(CSV::read(path, ','), (CsvTable{{"a", "b"}}));
    std::remove(path.c_str());
    EXPECT_TRUE(CSV::read(path, ',').empty());
    EXPECT_FALSE(CSV::write("/nonexistent-dir/x.csv", {{"a"}}, ','));
    // The device accepts the open and fails the write when the buffer is flushed.
    EXPECT_FALSE(CSV::write("/dev/full", {{"a"}}, ','));
}

TEST(CsvReader, HandsOutRecordsOneAtATime) {
    CSVReader reader("a,b\n1,2\n", ',');
    EXPECT_TRUE(reader.hasNext());
    EXPECT_EQ(reader.next(), (CsvRecord{"a", "b"}));
    EXPECT_EQ(reader.next(), (CsvRecord{"1", "2"}));
    // The header is the first record, even after next() has moved past it.
    EXPECT_EQ(reader.headers(), (CsvRecord{"a", "b"}));
    EXPECT_FALSE(reader.hasNext());
    EXPECT_TRUE(reader.next().empty());

    CSVReader all("a,b\n1,2\n3,4", ',');
    all.next();
    EXPECT_EQ(all.readAll(), (CsvTable{{"1", "2"}, {"3", "4"}}));
    EXPECT_FALSE(all.hasNext());

    CSVReader quotes("a\n\"\"", ',');
    EXPECT_EQ(quotes.readAll(), (CsvTable{{"a"}}));
    CSVReader onlyQuotes("\"\"", ',');
    // hasNext() may promise a record that turns out to be none, so a caller of next() must accept
    // an empty record at the end.
    EXPECT_TRUE(onlyQuotes.hasNext());
    EXPECT_TRUE(onlyQuotes.next().empty());
    EXPECT_FALSE(onlyQuotes.hasNext());

    CSVReader closed("a\nb", ',');
    closed.close();
    EXPECT_FALSE(closed.hasNext());
    EXPECT_TRUE(closed.readAll().empty());
    EXPECT_TRUE(closed.headers().empty());
    EXPECT_FALSE(CSVReader::fromFile("/nonexistent-dir/x.csv", ',')->hasNext());
}

TEST(CsvWriter, WritesRowsAndReportsFailures) {
    std::string path = tempPath("writer.csv");
    {
        CSVWriter writer(path, ',');
        EXPECT_TRUE(writer.writeRow({"a", "b"}));
        EXPECT_TRUE(writer.writeRow({"x\"y"}));
        EXPECT_TRUE(writer.writeRow({}));
        EXPECT_TRUE(writer.writeRows({{"1", "a\nb"}, {"2"}}));
        writer.close();
        EXPECT_FALSE(writer.writeRow({"late"}));
    }
    EXPECT_EQ(slurp(path), "a,b\n\"x\"\"y\"\n\n1,\"a\nb\"\n2\n");
    std::remove(path.c_str());

    CSVWriter missing("/nonexistent-dir/x.csv", ',');
    EXPECT_FALSE(missing.writeRow({"a"}));
    EXPECT_TRUE(missing.writeRows({}));
    CSVWriter full("/dev/full", ',');
    // The failure shows on the row itself, so the row has to reach the device before writeRow
    // returns.
    EXPECT_FALSE(full.writeRow({"a"}));
    EXPECT_FALSE(full.writeRows({{"a"}}));
}
