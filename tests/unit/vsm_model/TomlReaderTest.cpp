/*
 * Feeds whole TOML documents to TomlValue::parse and checks either the tree that comes back or the
 * exact message for a refused text. Texts meant to parse go through read(), which hands back the
 * document by value, and texts meant to fail go through errorOf(), which hands back the message.
 * The tests then walk the tree with get, getString, asInteger and asArray, or compare it with a
 * tree built in code. They share no state, so their order does not matter.
 */
#include "vsm/model/Toml.h"

#include <gtest/gtest.h>

using vsm::TomlArray;
using vsm::TomlTable;
using vsm::TomlValue;

namespace {

// A text that fails to parse marks the test as failed, with the parser's message, but does not
// stop it: the caller then gets a default TomlValue instead of dereferencing an empty result.
TomlValue read(const std::string& text) {
    std::string error;
    auto document = TomlValue::parse(text, &error);
    EXPECT_TRUE(document) << error;
    return document ? *document : TomlValue();
}

// Parses the text twice, the second time with a null error pointer, so each bad text also shows
// that a caller may decline the message. If parse failed without writing a message, "untouched"
// would come back and the comparison would show it.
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

TEST(TomlReader, ReportsFailuresWithLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a = 1\n\n# c\nnot a key line\n", "Line 4, column 5: expected '=' after the key 'not', found 'a'"},
        {"[\n", "Line 1, column 2: expected a key, found the end of the line"},
        {"[]\n", "Line 1, column 2: expected a key, found ']'"},
        {"[c..d]\n", "Line 1, column 4: expected a key, found '.'"},
        {"a = 1\nb = 1.5\n",
         "Line 2, column 5: '1.5' is a floating-point number or a date, which vsm does not read (for the key 'b')"},
        {"key = \"open\n", "Line 1, column 7: unterminated string"},
        {"a = 1 2\n", "Line 1, column 7: unexpected '2' after the end of the statement"},
        {"list = [\n  1,\n  2,\n", "Line 4, column 1: expected a value for the key 'list'"},
        // A byte-order mark opens the text only; columns count from after it.
        {"\xEF\xBB\xBF" "a = 1 2\n", "Line 1, column 7: unexpected '2' after the end of the statement"},
        {"a = 1\n\xEF\xBB\xBF" "b = 2\n", "Line 2, column 1: expected a key, found byte 0xEF"},
        {"flag = True\n", "Line 1, column 8: 'True' is not a TOML value; Booleans are written true and false (for the key 'flag')"},
        {"flag = TRUE\n", "Line 1, column 8: 'TRUE' is not a TOML value; Booleans are written true and false (for the key 'flag')"},
        {"t = { flag = yes }\n", "Line 1, column 14: 'yes' is not a TOML value; Booleans are written true and false (for the key 'flag')"},
        {"flag = False\n", "Line 1, column 8: 'False' is not a TOML value; Booleans are written true and false (for the key 'flag')"},
        // TOML defines every key and table once.
        {"a = 1\na = \"two\"\n", "Line 2, column 1: duplicate key 'a'"},
        {"[p]\nk = 1\n[q]\n[p]\n", "Line 4, column 1: the table [p] is defined twice"},
        {"x = 1\n[x]\n", "Line 2, column 1: the table [x] is defined twice"},
        {"t = { a = 1 }\n[t]\n", "Line 2, column 1: the table [t] is defined twice"},
        {"t = { a = 1 }\nt.b = 2\n", "Line 2, column 1: the key 't.b' adds to 't', which is already defined"},
        {"x = 1\n[[x]]\n", "Line 2, column 1: the key 'x' of [[x]] already holds a value that is not an array of tables"},
        {"x = [1]\n[[x]]\n",
         "Line 2, column 1: the key 'x' of [[x]] already holds a value that is not an array of tables"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(TomlReader, CommentsRespectQuotes) {
    TomlValue doc = read("a = \"x # y\" # trailing\n");
    // The first # stands inside quotes and belongs to the value; the second, after the closing
    // quote, starts the comment.
    EXPECT_EQ(doc.getString("a"), "x # y");
    EXPECT_EQ(read("b = 'q # r' # note\n").getString("b"), "q # r");
    // An escaped backslash closes the string, so the comment is a comment.
    EXPECT_EQ(read("c = \"dir\\\\\" # note\n").getString("c"), "dir\\");
}

TEST(TomlReader, KeysAndHeadersNestAsTomlSays) {
    // [a] may follow [a.b] because the earlier header made a only as a parent on the way to b.
    // Blanks around the dots in a header are not part of the keys, so "[ a . b ]" is reached as a,
    // then b.
    TomlValue doc = read("top = 1\n[ a . b ]\nx = 1\n[a]\ny = 2\n[c.d]\nw = 4\n");
    EXPECT_EQ(doc.get("a")->get("b")->get("x")->asInteger(), 1);
    EXPECT_EQ(doc.get("a")->get("y")->asInteger(), 2);
    EXPECT_EQ(doc.get("c")->get("d")->get("w")->asInteger(), 4);
    // Quotes make one key of text with dots; dotted keys nest.
    EXPECT_EQ(read("[\"a.b\"]\nk = 1\n").get("a.b")->get("k")->asInteger(), 1);
    // Two dotted keys with the same first part fill one table: util ends up holding both version
    // and path. The quoted key keeps its blank.
    TomlValue dotted = read("[dependencies]\nutil.version = \"^1\"\nutil.path = 'x'\n'odd key' = 2\n");
    EXPECT_EQ(dotted.get("dependencies")->get("util")->getString("version"), "^1");
    EXPECT_EQ(dotted.get("dependencies")->get("util")->getString("path"), "x");
    EXPECT_EQ(dotted.get("dependencies")->get("odd key")->asInteger(), 2);
}

TEST(TomlReader, ArrayOfTablesHeaders) {
    // Each [[package]] appends a new table, and [package.meta] then belongs to the latest one, so
    // meta is looked up in packages[1]. [[a.b]] makes the missing parent a as a table and b as an
    // array with one element.
    TomlValue doc = read("[[package]]\nname = \"a\"\n[[package]]\nname = \"b\"\n[package.meta]\nk = 1\n[[a.b]]\nk = 1\n");
    const TomlArray& packages = doc.get("package")->asArray();
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[1].getString("name"), "b");
    EXPECT_EQ(packages[1].get("meta")->get("k")->asInteger(), 1);
    EXPECT_EQ(doc.get("a")->get("b")->asArray().size(), 1u);
}

TEST(TomlReader, ArraysContinueOverLines) {
    // Inside the brackets a comment, a blank line and line ends are skipped. The ] within "b]" is
    // text and does not close the array, and after + 1 line the key "after" shows that reading
    // resumes properly once the real bracket is found.
    TomlValue doc = read("deps = [\n    \"a\",  # first\n\n    \"b]\"\n]\nafter = 1\n");
    EXPECT_EQ(*doc.get("deps"), TomlValue(TomlArray{"a", "b]"}));
    EXPECT_EQ(doc.get("after")->asInteger(), 1);
}

TEST(TomlReader, CrLfLineEndsReadLikeLf) {
    EXPECT_EQ(read("[p]\r\nname = \"x\"\r\nn = 2\r\n"), read("[p]\nname = \"x\"\nn = 2\n"));
}

TEST(TomlReader, QueriesOnNonTables) {
    // Lookups on a value that is no table answer "not there" instead of failing.
    TomlValue number(int64_t{3});
    EXPECT_FALSE(number.contains("a"));
    EXPECT_EQ(number.get("a"), nullptr);
    TomlValue doc = read("n = 3\n");
    // The key exists but holds an integer, so getString gives the fallback just as it would for a
    // missing key.
    EXPECT_EQ(doc.getString("n", "fallback"), "fallback");
    // Setting a key on the integer 3 turns it into a table holding that key; the number is gone.
    number.set("k", TomlValue("v"));
    EXPECT_EQ(number.getString("k"), "v");
}

TEST(TomlReader, DeepHeadersAndValuesAreErrorsNotCrashes) {
    std::string header;
    // The header ends in a dot, which is an error too, but the limit on the number of parts is the
    // one reported, so it has to be applied before the end of the key is reached.
    for (int i = 0; i < 100000; ++i) header += "a.";
    std::string error = errorOf("[" + header + "]\n");
    EXPECT_NE(error.find("the key has too many parts"), std::string::npos) << error;
    // The brackets balance, so depth is the sole reason to refuse this text. A reader that
    // recursed without a limit could exhaust the stack here.
    std::string deep = "v = " + std::string(50000, '[') + std::string(50000, ']') + "\n";
    error = errorOf(deep);
    EXPECT_NE(error.find("values nest deeper than 256 levels"), std::string::npos) << error;
}
