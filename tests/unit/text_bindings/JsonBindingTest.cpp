/*
 * Checks the conversions between JSON text, JsonValue trees and interpreter values in both
 * directions. The tree route parses text, builds a script value with makeJsonValue and goes back
 * through veskValueToJson; the direct route uses readScriptJson and writeScriptJson, and both must
 * give the same text. Some tests turn on the collector's stress mode, so a script value that has
 * to outlive a later allocation or collection is pushed on TempRoots first.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/text/Encoding.h"
#include "stdlib/text/bindings/JsonBinding.h"
#include "stdlib/text/bindings/TextModules.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The parser's message goes into a local and is dropped, so callers see only the returned value,
// even for malformed text.
stdlib::JsonValue parse(const std::string& text) {
    std::string error;
    return stdlib::Encoding::jsonParse(text, &error);
}

} // namespace

TEST(JsonBinding, NumbersBecomeIntsOnlyWhenIntegralAndInRange) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    struct Case {
        const char* text;
        ValueType tag;
    };
    // 9223372036854775808 is one past INT64_MAX and so turns into a Float, while
    // -9223372036854775808 is exactly INT64_MIN and still fits an Int.
    for (auto [text, tag] : {Case{"3", ValueType::Int}, Case{"-0", ValueType::Int}, Case{"3.5", ValueType::Float},
                             Case{"-9223372036854775808", ValueType::Int}, Case{"9223372036854775808", ValueType::Float},
                             Case{"1e300", ValueType::Float}}) {
        Value value = makeJsonValue(interpreter, parse(text));
        EXPECT_EQ(value.tag, tag) << text;
    }
    EXPECT_EQ(makeJsonValue(interpreter, parse("-9223372036854775808")).integer, INT64_MIN);
}

TEST(JsonBinding, ConversionKeepsItsPartsAliveWhenEveryAllocationCollects) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    // Set before the conversion, so that collections strike while the nested array and objects are
    // half built.
    interpreter.collector.stressMode = true;
    Value value = makeJsonValue(interpreter, parse(R"({"a": [1, "two", {"b": "three"}], "a2": "x", "a2": "y"})"));
    Interpreter::TempRoots roots(interpreter);
    roots.push(value);
    interpreter.collector.collect();
    // Only the sizes are compared, which leaves the member order open. The repeated key "a2" must
    // appear once, with its later value "y".
    EXPECT_EQ(stdlib::Encoding::jsonStringify(veskValueToJson(value), 0).size(),
              std::string(R"({"a":[1,"two",{"b":"three"}],"a2":"y"})").size());
    auto* object = value.as<ClassInstanceObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getField("a2").asString(), "y");
    auto* array = object->getField("a").as<ArrayObject>();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->elements[1].asString(), "two");
    EXPECT_EQ(array->elements[2].as<ClassInstanceObject>()->getField("b").asString(), "three");
}

TEST(JsonBinding, MethodsAndNativeStateAreNotWritten) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    ObjectBuilder builder(interpreter, "Thing");
    builder.field("n", Value::fromInt(1))
        .function("close", [](const std::vector<Value>&) { return Value(); })
        .holder(std::make_shared<int>(5), "int");
    // Of the three parts added to the object, only the plain field reaches the text.
    EXPECT_EQ(stdlib::Encoding::jsonStringify(veskValueToJson(builder.value()), 0), R"({"n":1})");
}

// Reading straight into script values and writing straight from them give what the paths
// through a JsonValue tree give, also when every allocation collects.
TEST(JsonBinding, DirectPathsMatchTheTreePaths) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    interpreter.collector.stressMode = true;
    // The later entries are malformed, empty or followed by extra text; for these the two routes
    // need only agree with each other.
    const char* texts[] = {
        R"({"a": [1, "two", {"b": "three", "get": 4}], "a2": "x", "a2": "y", "n": -0.5e-3, "e": {}, "l": []})",
        R"([null, true, false, 1e300, -9223372036854775808, "\u00e9\ud83d\ude00\n", [[[]]]])",
        "\"text\"", "12", "[1, 2] trailing", "{\"a\": ", "", "[1,]",
    };
    for (const char* text : texts) {
        Interpreter::TempRoots roots(interpreter);
        // Each result is rooted as soon as it exists, because the next conversion allocates and
        // would otherwise be free to reclaim it.
        Value direct = roots.push(readScriptJson(interpreter, text));
        Value viaTree = roots.push(makeJsonValue(interpreter, parse(text)));
        interpreter.collector.collect();
        for (int indent : {0, 2}) {
            std::string expected = stdlib::Encoding::jsonStringify(veskValueToJson(viaTree), indent);
            EXPECT_EQ(writeScriptJson(direct, indent), expected) << text;
            EXPECT_EQ(writeScriptJson(viaTree, indent), expected) << text;
        }
    }
    Value cyclic = interpreter.makeArray({Value::fromInt(1)});
    Interpreter::TempRoots roots(interpreter);
    roots.push(cyclic);
    // The array becomes its own second element. The writer puts null where it meets the array
    // again instead of recursing without end.
    cyclic.as<ArrayObject>()->elements.push_back(cyclic);
    EXPECT_EQ(writeScriptJson(cyclic, 0), "[1,null]");
}
