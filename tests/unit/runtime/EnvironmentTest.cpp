#include "frontend/DiagnosticEngine.h"
#include "runtime/environment/Environment.h"
#include "runtime/interpreter/InterpreterInline.h"

#include <gtest/gtest.h>

using namespace vesk;

// The first SLOT_COUNT bindings take the slots in order, the rest go to the map; rebinding
// any of them keeps its storage where it is, so a pointer to it stays valid.
TEST(Environment, SlotsThenMapBindingsNeverMove) {
    Environment env;
    const int slots = Environment::SLOT_COUNT;
    std::vector<Value*> storage;
    for (int i = 0; i < slots + 4; ++i) {
        env.define(Name("v" + std::to_string(i)), Value::fromInt(i));
        storage.push_back(env.findLocal(Name("v" + std::to_string(i))));
    }
    EXPECT_EQ(env.count, slots);
    EXPECT_EQ(env.overflow.size(), 4u);
    EXPECT_EQ(storage[3], &env.slots[3].value);
    env.define(Name("v3"), Value::fromInt(33));
    env.define(Name(("v" + std::to_string(slots + 1)).c_str()), Value::fromInt(-1));
    env.defineNew(Name("late"), Value::fromInt(7));
    EXPECT_EQ(env.overflow.size(), 5u);
    EXPECT_EQ(storage[3]->integer, 33);
    EXPECT_EQ(storage[size_t(slots) + 1]->integer, -1);
    EXPECT_EQ(env.get(Name("v0")).integer, 0);
    EXPECT_EQ(env.get(Name("late")).integer, 7);
    EXPECT_EQ(env.getMemorySize(), sizeof(Environment) + 48 * 5);
    for (int i = 0; i < slots + 4; ++i) EXPECT_EQ(env.findLocal(Name("v" + std::to_string(i))), storage[size_t(i)]);
}

// A name bound at the slot the resolver gave it lands there even when the slots before it are
// not taken yet; the names bound later fill those slots or go after, and every name is found.
TEST(Environment, DefineAtKeepsEachNameAtItsSlot) {
    Environment outer;
    outer.define("a", Value::fromInt(-1));
    Environment env(&outer);
    env.defineAt(2, Name("c"), Value::fromInt(3));
    EXPECT_EQ(env.count, 3);
    EXPECT_EQ(env.slots[2].name, Name("c"));
    EXPECT_EQ(env.get(Name("a")).integer, -1); // the skipped slots bind nothing: the outer a shows
    env.defineAt(0, Name("a"), Value::fromInt(1));
    env.defineAt(2, Name("c"), Value::fromInt(33)); // a new run of the same `let`
    env.define(Name("z"), Value::fromInt(26));      // a name with no slot goes after them
    env.defineAt(1, Name("c"), Value::fromInt(4));  // already bound: rebound where it is
    env.defineAt(1, Name("b"), Value::fromInt(2));
    env.defineAt(0, Name("d"), Value::fromInt(5));  // the slot is taken: bound as define binds
    EXPECT_EQ(env.slots[0].name, Name("a"));
    EXPECT_EQ(env.slots[1].name, Name("b"));
    EXPECT_EQ(env.slots[2].value.integer, 4);
    EXPECT_EQ(env.slots[3].name, Name("z"));
    EXPECT_EQ(env.slots[4].name, Name("d"));
    EXPECT_EQ(env.count, 5);
    const char* names[] = {"a", "b", "c", "z", "d"};
    const int64_t values[] = {1, 2, 4, 26, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(env.get(Name(names[i])).integer, values[i]) << names[i];
}

TEST(Environment, LookupAssignShadowing) {
    Environment outer;
    Environment inner(&outer);
    outer.define("x", Value::fromInt(1));
    inner.define("x", Value::fromInt(2));
    EXPECT_EQ(inner.get("x").integer, 2);
    inner.assign("x", Value::fromInt(3));
    EXPECT_EQ(outer.get("x").integer, 1);
    EXPECT_FALSE(inner.assign("missing", Value::fromInt(1)));
    EXPECT_FALSE(inner.contains("missing"));
    inner.define("n", Value());
    EXPECT_TRUE(inner.contains("n"));
    EXPECT_TRUE(inner.get("n").isNull());
    inner.define("", Value::fromInt(7));
    EXPECT_EQ(inner.get("").integer, 7);
    inner.define("X", Value::fromInt(9));
    EXPECT_EQ(inner.get("x").integer, 3);
}

TEST(EnvironmentPool, KeepsAtMostItsLimitMostRecentFirst) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    constexpr size_t LIMIT = Interpreter::ENV_POOL_LIMIT;
    // Taking two more scopes than the limit empties the pool whatever it held.
    std::vector<Environment*> scopes;
    for (size_t i = 0; i < LIMIT + 2; ++i) scopes.push_back(interpreter.acquireEnvironment(interpreter.globalScope()));
    Interpreter::TempRoots roots(interpreter);
    for (Environment* env : scopes) roots.push(Value(env));
    for (Environment* env : scopes) interpreter.releaseEnvironment(env);
    EXPECT_EQ(interpreter.pooledScopeCount(), LIMIT);
    Environment* next = interpreter.acquireEnvironment(interpreter.globalScope());
    EXPECT_EQ(next, scopes[LIMIT - 1]);
    EXPECT_EQ(next->count, 0);
    EXPECT_EQ(next->parent, interpreter.globalScope());
    interpreter.collector.collect();
    EXPECT_EQ(interpreter.pooledScopeCount(), LIMIT - 1); // pooled scopes survive collections
    Environment* captured = interpreter.acquireEnvironment(nullptr);
    captured->captured = true;
    size_t before = interpreter.pooledScopeCount();
    interpreter.releaseEnvironment(captured);
    interpreter.releaseEnvironment(nullptr);
    EXPECT_EQ(interpreter.pooledScopeCount(), before);
}

TEST(EnvironmentPool, MarkEnclosingCapturedStopsAtCapturedScope) {
    Environment global, middle(&global), inner(&middle);
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    middle.captured = true;
    interpreter.markEnclosingCaptured(&inner);
    EXPECT_TRUE(inner.captured);
    EXPECT_FALSE(global.captured);
}

// A lookup passes over scopes whose name bits rule the name out; every way of binding a name
// (slots, the map after the slots, rebinding, binding without a search) must leave the
// scope findable from below.
TEST(Environment, NamesBoundAnyWayAreFoundFromInnerScopes) {
    Environment outer;
    Environment inner(&outer);
    for (int i = 0; i < Environment::SLOT_COUNT + 12; ++i) {
        Name name("n" + std::to_string(i));
        if (i % 3 == 0) outer.defineNew(name, Value::fromInt(i));
        else outer.define(name, Value::fromInt(i));
        for (int j = 0; j <= i; ++j) {
            Value found = inner.get(Name("n" + std::to_string(j)));
            ASSERT_TRUE(found.isInt()) << "n" << j << " after " << i + 1 << " names";
            EXPECT_EQ(found.integer, j);
        }
    }
    EXPECT_EQ(outer.count, Environment::SLOT_COUNT);
    EXPECT_EQ(outer.overflow.size(), 12u);
    inner.define(Name("n5"), Value::fromInt(500));
    EXPECT_EQ(inner.get(Name("n5")).integer, 500);
    EXPECT_EQ(outer.get(Name("n5")).integer, 5);
    EXPECT_FALSE(inner.contains(Name("absent")));
    outer.reset();
    EXPECT_EQ(outer.nameBits, 0u);
    EXPECT_TRUE(outer.overflow.empty()); // a pooled scope comes back with none of its old names
    EXPECT_FALSE(inner.contains(Name("n1")));
    EXPECT_FALSE(inner.contains(Name("n20")));
}
