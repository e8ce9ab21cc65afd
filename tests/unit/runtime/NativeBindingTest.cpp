/*
 * Tests the layer that exposes C++ functions and objects to scripts. ObjectBuilder assembles a
 * script object from native functions, fields and a held C++ object, and NativeArgs reads the
 * arguments that such functions receive. The tests call the natives through the interpreter, as a
 * script's call would, and run collections at chosen points to check what keeps the script
 * objects, and the C++ objects they hold, alive. The last test follows an error thrown by the
 * interpreter into a C++ catch block.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Meter {
    int reading = 3;
};
// Never put in a holder: it is the wrong type to ask for when the held object is a Meter.
struct Gauge {};

// Takes the arguments by value so that their storage lasts until the call returns.
Value call(Interpreter& interpreter, Value function, std::vector<Value> args) {
    return interpreter.callFunction(function, args.data(), args.size(), SourceLocation());
}

} // namespace

TEST(NativeBinding, ArgumentReadersTakeFallbacksForMissingOrMistypedArguments) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    std::vector<Value> args{Value::fromInt(7), Value::fromFloat(2.5), interpreter.makeString("text"), Value::fromBool(true)};
    EXPECT_EQ(NativeArgs::integer(args, 0), 7);
    // A float is accepted as an integer with its fraction dropped, 2.5 to 2, while the string at
    // index 2 gives the fallback.
    EXPECT_EQ(NativeArgs::integer(args, 1), 2);
    EXPECT_EQ(NativeArgs::integer(args, 2, -1), -1);
    EXPECT_EQ(NativeArgs::integer(args, 9, 42), 42);
    EXPECT_DOUBLE_EQ(NativeArgs::number(args, 0), 7.0);
    EXPECT_DOUBLE_EQ(NativeArgs::number(args, 3, 1.5), 1.5);
    EXPECT_EQ(NativeArgs::text(args, 2), "text");
    // Numbers are not turned into text: the integer 7 reads as the default, an empty string.
    EXPECT_EQ(NativeArgs::text(args, 0), "");
    EXPECT_TRUE(NativeArgs::truthy(args, 3));
    EXPECT_FALSE(NativeArgs::has(args, 4));
}

TEST(NativeBinding, ModuleObjectSurvivesCollectionsWhileBuiltAndIsPublished) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    interpreter.collector.stressMode = true; // every allocation collects
    // Under stress each added function may collect, so the half-built object and the functions
    // already on it have to stay reachable from step to step.
    Value module = ObjectBuilder(interpreter, "sample")
                       .function("twice", [](const std::vector<Value>& args) {
                           return Value::fromInt(2 * NativeArgs::integer(args, 0));
                       })
                       .function("greet", [&interpreter](const std::vector<Value>& args) {
                           return interpreter.makeString("hi " + NativeArgs::text(args, 0));
                       })
                       .field("version", Value::fromInt(1))
                       .publish();
    // The local `module` is no root. The object lives through this collection because publishing
    // put it in the global scope, where the lookup below finds the same object.
    interpreter.collector.collect();
    auto* object = module.as<ClassInstanceObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(interpreter.globalScope()->get("sample").object, module.object);
    EXPECT_EQ(call(interpreter, object->getField("twice"), {Value::fromInt(21)}).integer, 42);
    EXPECT_EQ(call(interpreter, object->getField("greet"), {interpreter.makeString("you")}).asString(), "hi you");
    EXPECT_EQ(object->getField("twice").toString(), "<native function twice>");
    EXPECT_EQ(object->getField("version").integer, 1);
    EXPECT_FALSE(engine.hasErrors);
}

TEST(NativeBinding, HeldObjectsComeBackOnlyAsTheirOwnType) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    auto meter = std::make_shared<Meter>();
    Value script = ObjectBuilder(interpreter, "Meter")
                       .holder(meter, "Meter")
                       .function("read", [meter](const std::vector<Value>&) { return Value::fromInt(meter->reading); })
                       .value();
    // An object taken with value() is not kept alive by the interpreter, as the next test shows,
    // so it is rooted here while it is in use.
    Interpreter::TempRoots roots(interpreter);
    roots.push(script);
    std::vector<Value> args{script, Value::fromInt(1)};
    EXPECT_EQ(NativeArgs::held<Meter>(args, 0), meter);
    // Asking for another type, or for a held object from a plain integer, gives null instead of a
    // wrongly cast pointer.
    EXPECT_EQ(NativeArgs::held<Gauge>(args, 0), nullptr);
    EXPECT_EQ(NativeArgs::held<Meter>(args, 1), nullptr);
    EXPECT_EQ(script.as<ClassInstanceObject>()->getField("__holder").toString(), "<VeUI Meter>");
}

TEST(NativeBinding, NativeObjectDiesWithItsScriptObject) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    auto meter = std::make_shared<Meter>();
    std::weak_ptr<Meter> watch = meter;
    // Moving `meter` gives up the test's own share, and the weak pointer does not count as one.
    // The script object's holder is then the last owner, so collecting that object destroys the
    // Meter.
    ObjectBuilder(interpreter, "Meter").holder(std::move(meter), "Meter").value();
    interpreter.collector.collect();
    EXPECT_TRUE(watch.expired());
}

TEST(NativeBinding, ScriptErrorsFromNativesCarryAnErrorObject) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    try {
        interpreter.throwError("Task was cancelled", "CancellationError");
        // Reached only if throwError returns, which would otherwise let the test pass without
        // checking anything.
        FAIL();
    } catch (const VeskException& exception) {
        // The error object has to be rooted before its toString is called, since running script
        // functions can allocate and so collect.
        Interpreter::TempRoots roots(interpreter);
        roots.push(exception.value);
        auto* error = exception.value.as<ClassInstanceObject>();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->className.str(), "CancellationError");
        EXPECT_EQ(call(interpreter, error->getField("toString"), {}).asString(), "CancellationError: Task was cancelled");
    }
}
