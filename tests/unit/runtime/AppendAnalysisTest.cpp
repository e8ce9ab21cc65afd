#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/AppendAnalysis.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/TreeWalk.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Every append to `s` in a loop, calls and all.
class AppendsToS final : public TreeWalk {
public:
    std::vector<const AssignStmt*> found;
    void visit(CallExpr&) override {}
    void visit(AssignStmt& n) override {
        auto* target = nodeAs<IdentifierExpr>(n.target.get());
        bool append = n.op == TokenType::PlusAssign || (n.op == TokenType::Assign && nodeAs<BinaryExpr>(n.value.get()));
        if (target && target->name == "s" && append) found.push_back(&n);
    }
};

// Whether the first append to `s` in a loop with `body` may grow its string in place.
bool appendsInPlace(const std::string& body) {
    DiagnosticEngine engine;
    auto program = parseSource("let s: string = \"\"\nlet parts: string[] = []\nlet i: int = 0\n"
                               "while (i < 10) {\n" + body + "\n}\n",
                               FilePath("appends.vesk"), engine);
    EXPECT_TRUE(program && !engine.hasErrors) << body;
    if (!program || program->statements.size() != 4) return false;
    Statement& loop = *program->statements[3];
    markInPlaceAppends(loop);
    AppendsToS appends;
    loop.accept(appends);
    EXPECT_FALSE(appends.found.empty()) << body;
    return !appends.found.empty() && appends.found[0]->runtimeShortcut == AppendShortcut;
}

} // namespace

// A string may grow in place while nothing but its own variable can have seen it: reads of its
// length keep nothing of it; a statement that lets it out must be followed at once by a reset
// of the variable, with no handler in the loop that could skip the reset; code the loop does
// not show (calls) may run only there.
TEST(AppendAnalysis, MarksAppendsNothingElseCanSee) {
    struct Case {
        const char* body;
        bool inPlace;
    };
    const Case cases[] = {
        {"s = s + \"x\"\ni = i + 1", true},
        {"s += \"x\"\nif (s.length() > 3) { s = \"\" }\ni = i + 1", true},
        {"s = s + \"x\"\nif (s.length() == 5) { parts.push(s)\ns = \"\" }\ni = i + 1", true},
        {"s = s + \"x\"\nprintln(s)\ns = \"\"", true},
        // The string goes out and the variable keeps it: the next append would change it.
        {"s = s + \"x\"\nparts.push(s)\ni = i + 1", false},
        {"s = s + \"x\"\nparts.push(s)\ni = i + 1\ns = \"\"", false},
        {"s = s + \"x\"\nlet t: string = s\ns = \"\"", false},
        {"s = s + \"x\"\nparts.push(s)\ns = \"a\" + \"b\"", false},
        {"s = s + \"x\"\nparts.push(s)\ns = \"{i}\"", false},
        // A handler inside the loop could skip the reset.
        {"s = s + \"x\"\ntry { parts.push(s)\ns = \"\" } catch (e) { i = i + 1 }\ni = i + 1", false},
        // Calls anywhere else could read `s`.
        {"s = s + \"x\"\nparts.push(\"y\")\ni = i + 1", false},
        {"s = s + \"x\"\nif (parts.length() > 3) { i = i + 1 }\ni = i + 1", false},
        {"s = s + \"x\"\nparts.push(s.length())\ni = i + 1", false},
        {"s = s + \"x\"\nlet f: any = fn(): string { return s }\ni = i + 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(appendsInPlace(c.body), c.inPlace) << c.body;
}
