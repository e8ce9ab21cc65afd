#include "vsm/model/Toml.h"

#include <gtest/gtest.h>

using vsm::TomlArray;
using vsm::TomlTable;
using vsm::TomlValue;

namespace {

TomlValue read(const std::string& text) {
    std::string error;
    auto document = TomlValue::parse(text, &error);
    EXPECT_TRUE(document) << error;
    return document ? *document : TomlValue();
}

std::string errorOf(const std::string& text) {
    std::string error = "untouched";
    EXPECT_FALSE(TomlValue::parse(text, &error)) << text;
    EXPECT_FALSE(TomlValue::parse(text, nullptr)) << text;
    return error;
}

}  // namespace

TEST(TomlReader, EmptyAndCommentOnlyTextsAreEmptyTables) {
    EXPECT_EQ(read(""), TomlValue(TomlTable{}));
    EXPECT_EQ(read("# just a comment\n\n   \n# another"), TomlValue(TomlTable{}));
}

TEST(TomlReader, ReportsFailuresWithLineNumbers) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a = 1\n\n# c\nnot a key line\n", "Line 4: Expected '=' in statement: not a key line"},
        {"[\n", "Line 1: Expected '=' in statement: ["},
        {"a = 1\nb = 1.5\n", "Line 2: Failed to parse value for key 'b': 1.5"},
        {"key = \"open\n", "Line 1: Failed to parse value for key 'key': \"open"},
        {"x = 1\n[[x]]\n", "Line 2: Expected array of tables for x"},
        {"list = [\n  1,\n  2,\n", "Line 1: Failed to parse value for key 'list': [ 1, 2,"},
        {"\xEF\xBB\xBF[package]\n", "Line 1: Expected '=' in statement: \xEF\xBB\xBF[package]"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(TomlReader, CommentsRespectQuotes) {
    TomlValue doc = read("a = \"x # y\" # trailing\n");
    EXPECT_EQ(doc.getString("a"), "x # y");
    // A "#" between single quotes starts a comment, leaving an invalid value.
    EXPECT_EQ(errorOf("b = 'q # r'\n"), "Line 1: Failed to parse value for key 'b': 'q");
    // An escaped backslash closes the string, so the comment is a comment.
    EXPECT_EQ(read("c = \"dir\\\\\" # note\n").getString("c"), "dir\\");
}

TEST(TomlReader, TableHeadersNestAndReturn) {
    TomlValue doc = read("top = 1\n[ a . b ]\nx = 1\n[a]\ny = 2\n[]\nz = 3\n[c..d.]\nw = 4\n");
    EXPECT_EQ(doc.get("a")->get("b")->get("x")->asInteger(), 1);
    EXPECT_EQ(doc.get("a")->get("y")->asInteger(), 2);
    EXPECT_EQ(doc.get("z")->asInteger(), 3);
    EXPECT_EQ(doc.get("c")->get("d")->get("w")->asInteger(), 4);
    EXPECT_EQ(read("[\"a.b\"]\nk = 1\n").get("\"a")->get("b\"")->get("k")->asInteger(), 1);
}

TEST(TomlReader, ArrayOfTablesHeaders) {
    TomlValue doc = read("[[package]]\nname = \"a\"\n[[package]]\nname = \"b\"\n[[a.b]]\nk = 1\n");
    const TomlArray& packages = doc.get("package")->asArray();
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[1].getString("name"), "b");
    EXPECT_TRUE(doc.contains("a.b"));
    TomlValue appended = read("x = [1]\n[[x]]\nk = 2\n");
    ASSERT_EQ(appended.get("x")->asArray().size(), 2u);
    EXPECT_EQ(appended.get("x")->asArray()[1].get("k")->asInteger(), 2);
}

TEST(TomlReader, HeadersOverNonTables) {
    EXPECT_EQ(read("x = 1\n[x]\n").get("x")->asInteger(), 1);
    EXPECT_EQ(read("x = 1\n[x]\nk = 2\n").get("x")->get("k")->asInteger(), 2);
}

TEST(TomlReader, LaterKeysReplaceEarlierOnes) {
    EXPECT_EQ(read("a = 1\na = \"two\"\n").getString("a"), "two");
}

TEST(TomlReader, ArraysContinueOverLines) {
    TomlValue doc = read("deps = [\n    \"a\",  # first\n\n    \"b]\"\n]\nafter = 1\n");
    EXPECT_EQ(*doc.get("deps"), TomlValue(TomlArray{"a", "b]"}));
    EXPECT_EQ(doc.get("after")->asInteger(), 1);
}

TEST(TomlReader, CrLfLineEndsReadLikeLf) {
    EXPECT_EQ(read("[p]\r\nname = \"x\"\r\nn = 2\r\n"), read("[p]\nname = \"x\"\nn = 2\n"));
}

TEST(TomlReader, QueriesOnNonTables) {
    TomlValue number(int64_t{3});
    EXPECT_FALSE(number.contains("a"));
    EXPECT_EQ(number.get("a"), nullptr);
    TomlValue doc = read("n = 3\n");
    EXPECT_EQ(doc.getString("n", "fallback"), "fallback");
    number.set("k", TomlValue("v"));
    EXPECT_EQ(number.getString("k"), "v");
}

TEST(TomlReader, DeepHeadersAndValuesAreErrorsNotCrashes) {
    std::string header;
    for (int i = 0; i < 100000; ++i) header += "a.";
    EXPECT_EQ(errorOf("[" + header + "]\n").substr(0, 42), "Line 1: Table header nests too deeply: [a.");
    std::string deep = "v = " + std::string(50000, '[') + std::string(50000, ']') + "\n";
    EXPECT_EQ(errorOf(deep).substr(0, 40), "Line 1: Failed to parse value for key 'v");
}
