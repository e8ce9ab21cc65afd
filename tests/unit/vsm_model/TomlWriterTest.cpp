/*
 * Checks the text that TomlValue::serialize and serializeInline produce, partly against literal
 * output and partly by reading it back and comparing the values. Reading back uses parseValue for
 * single values and TomlValue::parse for documents, so those checks depend on the reader as well
 * as the writer.
 */
#include "vsm/model/Toml.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vsm::parseValue;
using vsm::TomlArray;
using vsm::TomlTable;
using vsm::TomlValue;

TEST(TomlWriter, WritesScalarsAndStrings) {
    // Control characters are escaped: a TOML string may not hold them as they are.
    EXPECT_EQ(TomlValue("q\"b\\n\nt\tr\r\x01").serialize(), "\"q\\\"b\\\\n\\nt\\tr\\r\\u0001\"");
    EXPECT_EQ(TomlValue(int64_t{INT64_MIN}).serialize(), "-9223372036854775808");
    EXPECT_EQ(TomlValue(int64_t{42}).serialize(), "42");
    EXPECT_EQ(TomlValue(TomlArray{}).serialize(), "[]");
    EXPECT_EQ(TomlValue(TomlTable{}).serialize(), "");
    std::string tricky = "a\"b\\c\nd\te\r\x7F\x1B";
    // DEL and ESC have no short escape in this writer's checks above, so what counts here is that
    // they come back unchanged.
    EXPECT_EQ(parseValue(TomlValue(tricky).serialize())->asString(), tricky);
    // A negative indent is refused with an exception even for an empty table, which has no line to
    // indent.
    EXPECT_THROW(TomlValue(TomlTable{}).serialize(-1), std::length_error);
}

TEST(TomlWriter, WritesKeyLinesThenSections) {
    TomlValue doc{TomlTable()};
    doc.set("build", TomlValue(TomlTable{{"jobs", TomlValue(int64_t{4})}}));
    doc.set("target", TomlValue(TomlArray{TomlValue(TomlTable{{"id", TomlValue(int64_t{1})}}),
                                          TomlValue(TomlTable{{"id", TomlValue(int64_t{2})}})}));
    // Set last but written first: a plain key after a [build] header would belong to that table
    // when read back. The indent of 2 applies to key lines, not to headers, and the expected first
    // line is 16 characters with its line feed.
    doc.set("name", "main");
    std::string text = doc.serialize(2);
    EXPECT_EQ(text.substr(0, 16), "  name = \"main\"\n");
    EXPECT_NE(text.find("\n[build]\n  jobs = 4\n"), std::string::npos);
    EXPECT_NE(text.find("\n[[target]]\n  id = 1\n\n[[target]]\n  id = 2\n"), std::string::npos);
    EXPECT_EQ(*TomlValue::parse(doc.serialize()), doc);
}

TEST(TomlWriter, RoundTripsStringsEndingInBackslashInsideArrays) {
    TomlValue doc{TomlTable()};
    // A value ending in a backslash is written with it doubled before the closing quote. Were it
    // left single, it would escape that quote and the string would run on into the next element.
    doc.set("paths", TomlValue(TomlArray{"C:\\dir\\", "b", "\"quoted\\\""}));
    doc.set("inline", TomlValue(TomlTable{{"x", TomlValue("end\\")}, {"y", TomlValue(int64_t{1})}}));
    auto back = TomlValue::parse(doc.serialize() + "");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->get("paths"), *doc.get("paths"));
    auto inlineBack = parseValue(doc.get("inline")->serializeInline());
    ASSERT_TRUE(inlineBack);
    EXPECT_EQ(*inlineBack, *doc.get("inline"));
}
