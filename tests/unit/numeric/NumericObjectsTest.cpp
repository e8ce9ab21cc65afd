/*
 * Runs the script objects that wrap vectors, matrices and tensors inside a real interpreter,
 * mainly to check how they behave under garbage collection. The make functions turn a native value
 * into a script Value, and the get helpers lead back to the native one or give something false
 * when the type differs. Values that must outlive a later allocation are pushed on TempRoots
 * first.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::stdlib::Matrix;
using vesk::stdlib::Tensor;
using vesk::stdlib::Vector;

TEST(NumericObjects, DroppedPayloadsCountTowardTheNextCollection) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    // Each script object is a few kilobytes, its data 800 KB: only the data's size can start
    // collections often enough to keep the live set small.
    std::vector<std::weak_ptr<Tensor>> made;
    // Nothing roots `value`, so a tensor is garbage once the next one replaces it. The weak
    // pointers watch without keeping the data alive; without collections all 48 MB would remain.
    for (int i = 0; i < 60; ++i) {
        Value value = makeTensor(interpreter, Tensor::zeros({100000}));
        made.push_back(getTensorHelper(value));
    }
    size_t alive = 0;
    for (auto& weak : made) alive += !weak.expired();
    EXPECT_LE(alive, 4u);
    EXPECT_GT(interpreter.collector.collections, 0u);
    // The size scripts can see is still the script objects' own.
    EXPECT_LT(interpreter.collector.bytesAllocated, 1048576u * 4);
}

TEST(NumericObjects, HoldersAreToldApartByTheirNativeType) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    Interpreter::TempRoots roots(interpreter);
    Value v = roots.push(makeVector(interpreter, Vector({1, 2})));
    Value m = roots.push(makeMatrix(interpreter, Matrix(2, 2, 1.0)));
    Value t = roots.push(makeTensor(interpreter, Tensor::ones({2})));
    EXPECT_TRUE(getVectorHelper(v));
    EXPECT_FALSE(getVectorHelper(m));
    EXPECT_FALSE(getMatrixHelper(t));
    EXPECT_TRUE(getMatrixHelper(m));
    EXPECT_FALSE(getTensorHelper(v));
    EXPECT_FALSE(getTensorHelper(Value::fromInt(3)));
}

TEST(NumericObjects, ObjectsSurviveCollectionsAtEveryAllocation) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    // With a collection at every allocation, an instance that is unreachable while its fields are
    // still being added would be lost, which the field counts below would reveal.
    interpreter.collector.stressMode = true;
    Interpreter::TempRoots roots(interpreter);
    struct Case {
        Value value;
        size_t fields;
    };
    for (auto [value, fields] : {Case{roots.push(makeVector(interpreter, Vector({1}))), 24},
                                 Case{roots.push(makeMatrix(interpreter, Matrix(1, 1, 0))), 17},
                                 Case{roots.push(makeTensor(interpreter, Tensor::ones({1}))), 35}}) {
        auto* instance = value.as<ClassInstanceObject>();
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->fields.size(), fields);
    }
}
