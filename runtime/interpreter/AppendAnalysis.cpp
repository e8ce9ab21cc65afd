#include "runtime/interpreter/AppendAnalysis.h"

#include "frontend/ast/NodeCast.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/TreeWalk.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {

namespace {

// Counts every mention of every name (reads and declarations) and collects the appends; stops
// at code it cannot see, functions and lambdas included (they could read a name).
class AppendScan final : public TreeWalk {
public:
    std::unordered_map<std::string, int> mentions;
    struct Candidate {
        AssignStmt* statement;
        const std::string* name;
        int ownMentions;
    };
    std::vector<Candidate> candidates;

    void declares(const std::string& name) { ++mentions[name]; }

    void visit(IdentifierExpr& n) override { ++mentions[n.name]; }
    void visit(LambdaExpr&) override { stopped = true; }
    void visit(FunctionDeclStmt&) override { stopped = true; }
    void visit(ClassDeclStmt&) override { stopped = true; }
    void visit(VarDeclStmt& n) override { declares(n.name), expr(n.initializer); }
    void visit(DestructuringVarDeclStmt& n) override {
        for (const auto& binding : n.bindings) declares(binding.name);
        expr(n.initializer);
    }
    void visit(ForeachStmt& n) override { declares(n.variable), expr(n.iterable), stmt(n.body); }
    void visit(TryCatchStmt& n) override {
        declares(n.catchVariable);
        stmt(n.tryBlock), stmt(n.catchBlock), stmt(n.finallyBlock);
    }
    void visit(AssignStmt& n) override {
        if (auto* target = nodeAs<IdentifierExpr>(n.target.get())) {
            if (n.op == TokenType::PlusAssign) {
                candidates.push_back({&n, &target->name, 1});
            } else if (n.op == TokenType::Assign) {
                auto* sum = nodeAs<BinaryExpr>(n.value.get());
                auto* left = sum && sum->op == TokenType::Plus ? nodeAs<IdentifierExpr>(sum->left.get()) : nullptr;
                auto op = sum ? ResolvedOp(sum->resolvedOp) : ResolvedOp::Generic;
                bool joins = op == ResolvedOp::Generic || op == ResolvedOp::StringConcat;
                if (left && joins && left->name == target->name) candidates.push_back({&n, &target->name, 2});
            }
        }
        expr(n.target), expr(n.value);
    }
};

} // namespace

void markInPlaceAppends(Statement& loop) {
    AppendScan scan;
    loop.accept(scan);
    if (scan.stopped) return;
    // Every mention of a name must belong to its appends, or none of them is marked.
    std::unordered_map<std::string, int> appendMentions;
    for (const auto& candidate : scan.candidates) appendMentions[*candidate.name] += candidate.ownMentions;
    for (const auto& candidate : scan.candidates)
        if (appendMentions[*candidate.name] == scan.mentions[*candidate.name])
            candidate.statement->runtimeShortcut = AppendShortcut;
}

} // namespace vesk
