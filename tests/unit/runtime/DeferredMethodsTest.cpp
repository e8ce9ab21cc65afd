#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/DeferredMethods.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vesk;

namespace {

struct Pair {
    int64_t first;
    int64_t second;
};

int makerCalls = 0;

// "first" and "second" answer the state; "sum" adds them.
void makePairMethods(Interpreter&, const void* state, std::vector<NativeBody>& bodies) {
    ++makerCalls;
    Pair pair;
    std::memcpy(&pair, state, sizeof pair);
    bodies.push_back([pair](const std::vector<Value>&) { return Value::fromInt(pair.first); });
    bodies.push_back([pair](const std::vector<Value>&) { return Value::fromInt(pair.second); });
    bodies.push_back([pair](const std::vector<Value>&) { return Value::fromInt(pair.first + pair.second); });
}

DeferredMethods& pairObjects() {
    static DeferredMethods objects(Name("Pair"), {"first", "second", "sum"}, makePairMethods);
    return objects;
}

int64_t callField(Interpreter& interpreter, ClassInstanceObject& object, const char* name) {
    return interpreter.callFunction(object.getField(Name(name)), nullptr, 0, SourceLocation()).integer;
}

} // namespace

TEST(DeferredMethods, MadeOnceOnFirstLookAndInTheirOrder) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    makerCalls = 0;
    Value made = pairObjects().make(interpreter, Pair{-7, int64_t(1) << 40});
    auto* object = made.as<ClassInstanceObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->className, Name("Pair"));
    EXPECT_EQ(makerCalls, 0);
    EXPECT_EQ(callField(interpreter, *object, "second"), int64_t(1) << 40);
    EXPECT_EQ(makerCalls, 1);
    EXPECT_EQ(callField(interpreter, *object, "first"), -7);
    EXPECT_EQ(callField(interpreter, *object, "sum"), (int64_t(1) << 40) - 7);
    EXPECT_EQ(makerCalls, 1);
    std::vector<std::string> names;
    for (auto& [name, value] : object->fields) names.push_back(name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "sum"}));
}

TEST(DeferredMethods, AStateSurvivesAnOverwriteAndANewField) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    Value made = pairObjects().make(interpreter, Pair{3, 4});
    auto* object = made.as<ClassInstanceObject>();
    // Writing a method not made yet makes them all first, then overwrites it in its place.
    object->setField(Name("sum"), Value::fromInt(99));
    object->setField(Name("extra"), Value::fromInt(1));
    EXPECT_EQ(object->getField(Name("sum")).integer, 99);
    EXPECT_EQ(callField(interpreter, *object, "first"), 3);
    EXPECT_EQ(callField(interpreter, *object, "second"), 4);
    EXPECT_EQ(object->fields.size(), 4u);
    EXPECT_FALSE(object->hasField(Name("missing")));
}

TEST(DeferredMethods, ManyObjectsUnderCollectionKeepTheirOwnState) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    Interpreter::TempRoots roots(interpreter);
    std::vector<ClassInstanceObject*> kept;
    for (int64_t i = 0; i < 2000; ++i) {
        Value made = pairObjects().make(interpreter, Pair{i, 2 * i});
        if (i % 100 == 0) {
            roots.push(made);
            kept.push_back(made.as<ClassInstanceObject>());
        }
        interpreter.collector.collect();
    }
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(callField(interpreter, *kept[k], "sum"), int64_t(k) * 300);
}
