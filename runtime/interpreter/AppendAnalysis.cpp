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

// `name = "text"`: the variable then holds a fresh literal, never a string an append made.
const std::string* resetName(Statement* statement) {
    auto* assign = nodeAs<AssignStmt>(statement);
    if (!assign || assign->op != TokenType::Assign) return nullptr;
    auto* target = nodeAs<IdentifierExpr>(assign->target.get());
    auto* literal = nodeAs<LiteralExpr>(assign->value.get());
    if (!target || !literal || literal->kind != LiteralExpr::String || literal->text.find('{') != std::string::npos)
        return nullptr;
    return &target->name;
}

// `name.length()`: reads the text's length and keeps nothing of it.
const std::string* lengthReceiver(const CallExpr& call) {
    auto* member = nodeAs<MemberExpr>(call.callee.get());
    if (!member || member->member != "length" || !call.arguments.empty()) return nullptr;
    auto* receiver = nodeAs<IdentifierExpr>(member->object.get());
    return receiver ? &receiver->name : nullptr;
}

// Sorts every mention of every name (reads, writes, declarations) and every call of the loop.
// A mention of an appended variable is harmless when it is one of:
// - its own appends;
// - `s.length()`: a read that lets nothing of the string out;
// - `s = "text"`: the variable lets go of the string;
// - part of a statement that is followed at once by `s = "text"` (`parts.push(s); s = ""`):
//   the string goes out, and the variable lets go of it before anything else runs.
// Calls run code the loop does not show, which could read the variable: a call is harmless for
// `s` only as `s.length()` or inside such a statement. Everything the scan cannot see through
// (`new`, `await`, `use`, interpolated strings) stops it, and so do functions and lambdas.
class AppendScan final : public TreeWalk {
public:
    struct Candidate {
        AssignStmt* statement;
        const std::string* name;
        int ownMentions;
    };
    std::vector<Candidate> candidates;
    std::unordered_map<std::string, int> mentions;
    std::unordered_map<std::string, int> harmlessMentions; // other than the appends' own
    std::unordered_map<std::string, int> harmlessCalls;
    std::unordered_map<std::string, int> guardedStatements; // statements followed by a reset
    int calls = 0;
    bool hasTry = false;

    void declares(const std::string& name) { ++mentions[name]; }

    void visit(IdentifierExpr& n) override {
        ++mentions[n.name];
        if (resetAhead && n.name == *resetAhead) ++harmlessMentions[n.name];
    }
    void visit(CallExpr& n) override {
        ++calls;
        if (const std::string* receiver = lengthReceiver(n)) {
            ++mentions[*receiver];
            ++harmlessMentions[*receiver];
            ++harmlessCalls[*receiver];
            return;
        }
        if (!resetAhead) {
            stopped = true; // harmless for no variable: nothing is marked
            return;
        }
        ++harmlessCalls[*resetAhead];
        expr(n.callee), exprs(n.arguments);
    }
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
        hasTry = true;
        declares(n.catchVariable);
        stmt(n.tryBlock), stmt(n.catchBlock), stmt(n.finallyBlock);
    }
    void visit(BlockStmt& n) override {
        const StmtList& list = n.statements;
        for (size_t i = 0; i < list.size() && !stopped; ++i) {
            const std::string* reset = i + 1 < list.size() ? resetName(list[i + 1].get()) : nullptr;
            if (reset && list[i]->nodeKind == NodeKind::ExprStmt && !resetAhead) {
                ++guardedStatements[*reset];
                resetAhead = reset;
                stmt(list[i]);
                resetAhead = nullptr;
            } else {
                stmt(list[i]);
            }
        }
    }
    void visit(AssignStmt& n) override {
        if (const std::string* reset = resetName(&n)) {
            ++mentions[*reset];
            ++harmlessMentions[*reset];
            return;
        }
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

    // Whether the appends to `name` may grow its string in place.
    bool appendsInPlace(const std::string& name, int appendMentions) {
        if (mentions[name] != appendMentions + harmlessMentions[name]) return false;
        if (calls != harmlessCalls[name]) return false;
        // The string goes out and the reset follows: an exception in between must leave the
        // loop (whose next run starts a new epoch), so no handler inside the loop may catch it.
        return guardedStatements[name] == 0 || !hasTry;
    }

private:
    const std::string* resetAhead = nullptr; // the statement being walked is followed by this reset
};

} // namespace

void markInPlaceAppends(Statement& loop) {
    AppendScan scan;
    loop.accept(scan);
    if (scan.stopped) return;
    std::unordered_map<std::string, int> appendMentions;
    for (const auto& candidate : scan.candidates) appendMentions[*candidate.name] += candidate.ownMentions;
    for (const auto& candidate : scan.candidates)
        if (scan.appendsInPlace(*candidate.name, appendMentions[*candidate.name]))
            candidate.statement->runtimeShortcut = AppendShortcut;
}

} // namespace vesk
