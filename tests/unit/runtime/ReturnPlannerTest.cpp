#include "checker/TypeChecker.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Runs `function f(n: int): int { BODY }` with the calls in `calls`, then tells what the
// evaluator decided about f's body: a return plan, none, or not yet.
uint8_t planOf(const std::string& body, const std::string& calls) {
    DiagnosticEngine engine;
    auto program = parseSource("function f(n: int): int {\n" + body + "\n}\n" + calls + "\n", FilePath("plans.vesk"), engine);
    EXPECT_TRUE(program && !engine.hasErrors) << body;
    if (!program || program->statements.empty()) return NoShortcut;
    auto* declaration = nodeAs<FunctionDeclStmt>(program->statements[0].get());
    TypeChecker checker{engine}; // it picks the integer operations the plans are made of
    checker.check(*program);
    EXPECT_FALSE(engine.hasErrors) << body;
    Interpreter interpreter(engine);
    testing::internal::CaptureStdout();
    interpreter.interpret(*program);
    testing::internal::GetCapturedStdout();
    return declaration && declaration->body ? declaration->body->runtimeShortcut : NoShortcut;
}

} // namespace

// A body of guards with compiled integer conditions, lets, stores, expression statements and a
// last return gets a plan once calls have compiled every guard's condition; anything else in
// the body (a loop, an if with an else, a guard whose branch holds more than its return) rules
// a plan out for good, and a guard that no call reaches leaves the body without one after some
// thousands of calls.
TEST(ReturnPlanner, PlansBodiesOfGuardsAndALastReturn) {
    struct Case {
        const char* body;
        const char* calls;
        uint8_t plan;
    };
    const Case cases[] = {
        {"return n + 1", "f(1)", ReturnPlanShortcut},
        {"if (n < 2) { return n }\nreturn f(n - 1) + f(n - 2)", "f(10)", ReturnPlanShortcut},
        {"if (n < 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n", "f(1)", ReturnPlanShortcut},
        // The second guard is never tested while the first one returns: no plan yet, then none.
        {"if (n > 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n", "f(1)", PendingReturnPlanShortcut},
        // Looked at again after 2, 4, 8 ... calls: still waiting after 20, given up after 2048.
        {"if (n > 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n",
         "for (let i: int = 0; i < 20; i++) { f(1) }", PendingReturnPlanShortcut},
        {"if (n > 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n",
         "for (let i: int = 0; i < 2100; i++) { f(1) }", NoReturnPlanShortcut},
        // A guard first tested after a hundred calls: planned at a later look.
        {"if (n > 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n",
         "for (let i: int = 0; i < 100; i++) { f(1) }\nfor (let i: int = 0; i < 100; i++) { f(-1) }", ReturnPlanShortcut},
        {"if (n > 0) { return 0 }\nif (n == 0) { return 1 }\nreturn n", "f(1)\nf(-1)", ReturnPlanShortcut},
        {"if (n < 0) { return 0 } else { n = 1 }\nreturn n", "f(1)", NoReturnPlanShortcut},
        {"if (n < 0) {\nlet m: int = 1\nreturn m\n}\nreturn n", "f(1)", NoReturnPlanShortcut},
        {"let m: int = n\nreturn m", "f(1)", ReturnPlanShortcut},
        {"if (n < 2) { return n }\nlet a: int = f(n - 1)\nlet b: int = f(n - 2)\nreturn a + b", "f(10)", ReturnPlanShortcut},
        {"let m: int = n * 2\nif (m > 10) { return m }\nreturn n", "f(1)", ReturnPlanShortcut},
        // A let after a guard that returns on every call so far: the plan runs it as the
        // statements would, whenever a call first reaches it.
        {"if (n > 0) { return 0 }\nlet m: int = n\nreturn m", "f(1)", ReturnPlanShortcut},
        // Stores and expression statements are steps of the plan too.
        {"let m: int = n\nm = m + 1\nreturn m", "f(1)", ReturnPlanShortcut},
        {"if (n < 0) { return 0 }\nprintln(n)\nreturn n", "f(1)", ReturnPlanShortcut},
        {"let m: int\nreturn n", "f(1)", ReturnPlanShortcut},
        {"while (n > 0) { n = n - 1 }\nreturn n", "f(1)", NoReturnPlanShortcut},
    };
    for (const Case& c : cases) EXPECT_EQ(planOf(c.body, c.calls), c.plan) << c.body << " / " << c.calls;
}
