/*
 * Tests native script objects that hold a plain C++ state and put off making their method values
 * until a field is looked at. The two tables of methods are built once and shared by the tests,
 * while each object carries its own copy of the state. A method is reached in two ways: callShared
 * runs the table's entry on a copied state and leaves the object deferring, whereas callField
 * reads the field, which makes the methods and ends the deferral. The tests compare both ways for
 * results, field order, survival under collection and release of what a state owns.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/DeferredMethods.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vesk;

namespace {

struct Pair {
    int64_t first;
    int64_t second;
};

using Args = std::vector<Value>;

// "first" and "second" answer the state; "sum" adds them and the first argument.
MethodsOf<Pair>& pairObjects() {
    // A function-local static gives one table at one address, which is why a test can compare it
    // with sharedMethods(). The order of the entries matters too: it sets the index that find
    // returns and the order of the fields once made.
    static MethodsOf<Pair> objects(
        Name("Pair"),
        {
            {"first", [](Interpreter&, const Pair& p, const Args&) { return Value::fromInt(p.first); }},
            {"second", [](Interpreter&, const Pair& p, const Args&) { return Value::fromInt(p.second); }},
            {"sum",
             [](Interpreter&, const Pair& p, const Args& args) {
                 // With no argument the third term is 0, so the same entry serves callers that
                 // pass nothing.
                 return Value::fromInt(p.first + p.second + (args.empty() ? int64_t(0) : int64_t(args[0].integer)));
             }},
        });
    return objects;
}

// A state that owns memory: counted, so a test sees every copy given back.
struct Owned {
    std::shared_ptr<std::string> text;
};

MethodsOf<Owned>& ownedObjects() {
    static MethodsOf<Owned> objects(Name("Owned"), {
        {"size", [](Interpreter&, const Owned& o, const Args&) { return Value::fromInt(int64_t(o.text->size())); }},
    });
    return objects;
}

// Reading the field makes the methods if the object still defers, so stateOf answers null for it
// afterwards.
int64_t callField(Interpreter& interpreter, ClassInstanceObject& object, const char* name) {
    return interpreter.callFunction(object.getField(Name(name)), nullptr, 0, SourceLocation()).integer;
}

// The object must still defer and the name must be in its table: neither deferredBy() nor the
// index is checked here.
int64_t callShared(Interpreter& interpreter, ClassInstanceObject& object, const char* name, const Args& args = {}) {
    const DeferredMethods* methods = object.fields.deferredBy()->sharedMethods();
    int index = methods->find(Name(name), 0);
    // Raw storage, so no destructor runs by itself: copyState fills it and dropState must end that
    // copy. Without it, an Owned state would leave its text's use count one too high.
    alignas(16) unsigned char state[DeferredMethods::MAX_STATE];
    methods->copyState(object.fields, state);
    Value result = methods->call(interpreter, state, size_t(index), args);
    methods->dropState(state);
    return result.integer;
}

} // namespace

TEST(DeferredMethods, SharedCallsLeaveTheObjectOneCell) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    Value made = pairObjects().make(interpreter, Pair{-7, int64_t(1) << 40});
    auto* object = made.as<ClassInstanceObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->className, Name("Pair"));
    ASSERT_TRUE(object->fields.defers());
    EXPECT_EQ(object->fields.deferredBy()->sharedMethods(), &pairObjects());
    EXPECT_EQ(callShared(interpreter, *object, "second"), int64_t(1) << 40);
    // -7 + 2^40 + 7 gives 2^40, a value that would not survive being cut to 32 bits.
    EXPECT_EQ(callShared(interpreter, *object, "sum", {Value::fromInt(7)}), int64_t(1) << 40);
    EXPECT_TRUE(object->fields.defers());
    EXPECT_EQ(pairObjects().stateOf(made)->first, -7);
    EXPECT_EQ(pairObjects().find(Name("sum"), 0), 2);
    EXPECT_EQ(pairObjects().find(Name("missing"), 1), -1);
    EXPECT_EQ(pairObjects().stateOf(Value::fromInt(3)), nullptr);
}

TEST(DeferredMethods, MadeOnceOnFirstLookAndInTheirOrder) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    Value made = pairObjects().make(interpreter, Pair{-7, int64_t(1) << 40});
    auto* object = made.as<ClassInstanceObject>();
    // Asking for the second method first shows that one look makes all three, in table order.
    Value second = object->getField(Name("second"));
    EXPECT_FALSE(object->fields.defers());
    EXPECT_EQ(pairObjects().stateOf(made), nullptr);
    EXPECT_EQ(interpreter.callFunction(second, nullptr, 0, SourceLocation()).integer, int64_t(1) << 40);
    EXPECT_EQ(callField(interpreter, *object, "first"), -7);
    EXPECT_EQ(callField(interpreter, *object, "sum"), (int64_t(1) << 40) - 7);
    // Made once: a second read is the same native.
    EXPECT_EQ(object->getField(Name("second")).object, second.object);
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
    // Three methods plus "extra": the overwritten "sum" adds no entry.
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
            // Rooted before the collection below, which would otherwise be free to reclaim it.
            roots.push(made);
            kept.push_back(made.as<ClassInstanceObject>());
        }
        interpreter.collector.collect();
    }
    // Kept object k was made with i = 100k, so its sum is i + 2i = 300k: 900 for k = 3. Odd ones
    // go through the shared call, even ones through made fields.
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k % 2) EXPECT_EQ(callShared(interpreter, *kept[k], "sum"), int64_t(k) * 300);
        else EXPECT_EQ(callField(interpreter, *kept[k], "sum"), int64_t(k) * 300);
    }
}

TEST(DeferredMethods, AnOwnedStateIsGivenBackByCollectionAndByMakingTheMethods) {
    auto text = std::make_shared<std::string>("four");
    {
        DiagnosticEngine engine;
        Interpreter interpreter(engine);
        Interpreter::TempRoots roots(interpreter);
        Value kept = roots.push(ownedObjects().make(interpreter, Owned{text}));
        Value completed = roots.push(ownedObjects().make(interpreter, Owned{text}));
        for (int i = 0; i < 50; ++i) ownedObjects().make(interpreter, Owned{text});
        EXPECT_EQ(callShared(interpreter, *kept.as<ClassInstanceObject>(), "size"), 4);
        EXPECT_EQ(callField(interpreter, *completed.as<ClassInstanceObject>(), "size"), 4);
        // The 50 unrooted objects hold copies of the pointer until this runs. The third holder
        // counted below is the test's own variable.
        interpreter.collector.collect();
        // The kept object's stash and the completed object's one shared copy hold it still.
        EXPECT_EQ(text.use_count(), 3);
    }
    // Leaving the block destroyed the interpreter with the two rooted objects, so the test's
    // pointer is the last one.
    EXPECT_EQ(text.use_count(), 1);
}
