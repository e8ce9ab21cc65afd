#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ScopeResolver.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

std::shared_ptr<Program> parse(const std::string& source, DiagnosticEngine& engine) {
    auto program = parseSource(source, FilePath("scopes.vesk"), engine);
    EXPECT_TRUE(program && !engine.hasErrors);
    return program;
}

// Runs a program (optionally collecting at every allocation) and returns what it printed.
std::string run(const std::string& source, bool stress = false) {
    DiagnosticEngine engine;
    auto program = parse(source, engine);
    if (!program) return "";
    Interpreter interpreter(engine);
    interpreter.collector.stressMode = stress;
    testing::internal::CaptureStdout();
    interpreter.interpret(*program);
    return testing::internal::GetCapturedStdout();
}

const VariableCache& variableOf(const ExprPtr& expression) {
    auto* identifier = dynamic_cast<IdentifierExpr*>(expression.get());
    EXPECT_NE(identifier, nullptr);
    auto* cache = identifier ? static_cast<const VariableCache*>(identifier->runtimeCache.get()) : nullptr;
    EXPECT_NE(cache, nullptr);
    static const VariableCache none{Name("")};
    return cache ? *cache : none;
}

template <typename T> T& as(const StmtPtr& statement) {
    auto* node = dynamic_cast<T*>(statement.get());
    EXPECT_NE(node, nullptr);
    return *node;
}

} // namespace

// Parameters come first in a call's scope, then its locals in the order they are defined; a
// block opens a scope only when it defines names (here one that a closure may keep).
TEST(ScopeResolver, AddressesCountTheScopesThatRun) {
    DiagnosticEngine engine;
    auto program = parse(R"(
function f(a: int): void {
    let b: int = 1
    if (a > 0) {
        let c: int = 2
        println(a + b + c)
        let keep: any = function(): int { return c }
    }
    while (b < 3) {
        b = b + 1
    }
}
)",
                         engine);
    ASSERT_TRUE(program);
    ScopeResolver::resolveProgram(*program);
    auto& f = as<FunctionDeclStmt>(program->statements[0]);
    auto& branch = as<IfStmt>(f.body->statements[1]);
    auto& condition = static_cast<BinaryExpr&>(*branch.condition);
    EXPECT_TRUE(variableOf(condition.left).addressed);
    EXPECT_EQ(variableOf(condition.left).depth, 0);
    auto& print = static_cast<CallExpr&>(*as<ExprStmt>(as<BlockStmt>(branch.thenBranch).statements[1]).expression);
    auto& sum = static_cast<BinaryExpr&>(*print.arguments[0]);
    auto& ab = static_cast<BinaryExpr&>(*sum.left);
    const VariableCache &a = variableOf(ab.left), &b = variableOf(ab.right), &c = variableOf(sum.right);
    EXPECT_TRUE(a.addressed && b.addressed && c.addressed);
    EXPECT_EQ(a.depth, 1);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.depth, 1);
    EXPECT_EQ(b.slot, 1);
    EXPECT_EQ(c.depth, 0);
    EXPECT_EQ(c.slot, 0);
    EXPECT_FALSE(variableOf(print.callee).addressed); // a global
    // The loop's block defines nothing, so it runs in the call's scope.
    auto& loop = as<WhileStmt>(f.body->statements[2]);
    auto& step = as<AssignStmt>(as<BlockStmt>(loop.body).statements[0]);
    EXPECT_EQ(variableOf(step.target).depth, 0);
    EXPECT_EQ(variableOf(step.target).slot, 1);
}

// A block whose names nobody outside it can read runs in the scope around it: its names take
// the next slots there. One whose name is read after it (the global it shadows) keeps its own.
TEST(ScopeResolver, PrivateBlocksShareTheScopeAroundThem) {
    const char* source = R"(
let c: int = 7
function f(a: int): int {
    let b: int = 1
    while (b < 3) {
        let d: int = 2
        b = b + d + a
    }
    if (a > 0) {
        let c: int = 2
        b = b + c
    }
    return c + b
}
println(f(1))
)";
    DiagnosticEngine engine;
    auto program = parse(source, engine);
    ASSERT_TRUE(program);
    ScopeResolver::resolveProgram(*program);
    auto& f = as<FunctionDeclStmt>(program->statements[1]);
    auto& merged = as<BlockStmt>(as<WhileStmt>(f.body->statements[1]).body);
    ASSERT_NE(merged.runtimeCache, nullptr);
    EXPECT_FALSE(static_cast<const BlockCache&>(*merged.runtimeCache).needsScope);
    auto& step = as<AssignStmt>(merged.statements[1]);
    auto& sum = static_cast<BinaryExpr&>(*step.value);
    auto& bd = static_cast<BinaryExpr&>(*sum.left);
    EXPECT_EQ(variableOf(bd.right).depth, 0); // d, in the call's scope after a and b
    EXPECT_EQ(variableOf(bd.right).slot, 2);
    EXPECT_EQ(variableOf(sum.right).depth, 0); // a
    auto& kept = as<BlockStmt>(as<IfStmt>(f.body->statements[2]).thenBranch);
    EXPECT_TRUE(kept.runtimeCache == nullptr || static_cast<const BlockCache&>(*kept.runtimeCache).needsScope);
    auto& inner = static_cast<BinaryExpr&>(*as<AssignStmt>(kept.statements[1]).value);
    EXPECT_EQ(variableOf(inner.left).depth, 1); // b, one scope out
    EXPECT_EQ(variableOf(inner.right).depth, 0); // the block's own c
    EXPECT_EQ(run(source), "13\n"); // the global c (7) plus b (1, then 4, then 6)
}

// Names whose scopes cannot be known in advance are searched: the top level, a scope where `use`
// runs a file, and slots past the inline ones. A method's scope is laid out like a function's, so
// its parameters are read by address.
TEST(ScopeResolver, LeavesUnknowableScopesToTheSearch) {
    DiagnosticEngine engine;
    auto program = parse(R"(
let top: int = 1
println(top)
class K {
    function m(p: int): int { return p }
}
function g(): int {
    let hidden: int = 2
    if (true) {
        use somewhere
        return hidden
    }
    let v1: int = 1
    let v2: int = 2
    let v3: int = 3
    let v4: int = 4
    let v5: int = 5
    let v6: int = 6
    let v7: int = 7
    let v8: int = 8
    let v9: int = 9
    let v10: int = 10
    let v11: int = 11
    let v12: int = 12
    let v13: int = 13
    let v14: int = 14
    let v15: int = 15
    let v16: int = 16
    return v16 + v15
}
)",
                         engine);
    ASSERT_TRUE(program);
    ScopeResolver::resolveProgram(*program);
    auto& printTop = static_cast<CallExpr&>(*as<ExprStmt>(program->statements[1]).expression);
    EXPECT_FALSE(variableOf(printTop.arguments[0]).addressed);
    auto& k = as<ClassDeclStmt>(program->statements[2]);
    EXPECT_TRUE(variableOf(as<ReturnStmt>(k.methods[0]->body->statements[0]).value).addressed);
    auto& g = as<FunctionDeclStmt>(program->statements[3]);
    auto& inner = as<BlockStmt>(as<IfStmt>(g.body->statements[1]).thenBranch);
    EXPECT_FALSE(variableOf(as<ReturnStmt>(inner.statements[1]).value).addressed);
    auto& last = static_cast<BinaryExpr&>(*as<ReturnStmt>(g.body->statements.back()).value);
    EXPECT_FALSE(variableOf(last.left).addressed); // past the inline slots: it lives in the scope's map
    EXPECT_TRUE(variableOf(last.right).addressed);
    EXPECT_EQ(variableOf(last.right).slot, Environment::SLOT_COUNT - 1);
}

TEST(ScopeResolver, ClosuresKeepTheirScopesAfterTheCallEndsThroughCollections) {
    const char* source = R"(
function counter(start: int): any {
    let count: int = start
    if (true) {
        let step: int = 2
        return function(): int {
            count = count + step
            return count
        }
    }
    return null
}
let a: any = counter(0)
let b: any = counter(100)
a()
println(a(), b(), a())
)";
    EXPECT_EQ(run(source), "4 102 6\n");
    EXPECT_EQ(run(source, true), "4 102 6\n");
}

// A read before the block's own definition finds the enclosing binding; a later definition of
// the same name in one scope rebinds its slot; names past eight live in the scope's map.
TEST(ScopeResolver, ReadsFollowTheBindingsThatExistAtThatMoment) {
    EXPECT_EQ(run(R"(
function f(x: int): void {
    if (true) {
        println(x)
        let x: int = x + 1
        println(x)
        let x: int = x * 10
        println(x)
    }
    println(x)
}
f(1)
)"),
              "1\n2\n20\n1\n");
    EXPECT_EQ(run(R"(
function wide(): int {
    let v0: int = 0
    let v1: int = 1
    let v2: int = 2
    let v3: int = 3
    let v4: int = 4
    let v5: int = 5
    let v6: int = 6
    let v7: int = 7
    let v8: int = 8
    let v9: int = 9
    if (true) {
        v0 = v9 + v8
        let inner: int = v0 + v1
        v9 = inner
    }
    return v9 + v7
}
println(wide())
)",
                  true),
              "25\n");
}

// `main` runs after the top level, with locals addressed like any other function's.
TEST(ScopeResolver, MainAndRecursionUseTheirOwnScopes) {
    EXPECT_EQ(run(R"(
function fib(n: int): int {
    if (n < 2) { return n }
    return fib(n - 1) + fib(n - 2)
}
function main(): void {
    let total: int = 0
    let i: int = 0
    while (i < 5) {
        if (true) {
            let f: int = fib(i)
            total = total + f
        }
        i = i + 1
    }
    println(total)
}
println("top")
)"),
              "top\n7\n");
}

// A spawned function reads and writes the locals it captured from a finished call.
TEST(ScopeResolver, ThreadsSeeCapturedLocals) {
    EXPECT_EQ(run(R"(
use thread
function start(ch: any): void {
    let base: int = 40
    if (true) {
        let extra: int = 2
        thread.spawn(function(): void {
            base = base + extra
            ch.send(base)
        })
    }
}
let ch: any = Channel()
start(ch)
println(ch.receive())
)"),
              "42\n");
}
