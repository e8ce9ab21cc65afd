/*
 * Walks a method's syntax tree and gathers which field names it may store into or declare, and
 * whether it mentions a method of its class. Matching is by name alone, so a local variable that
 * shares a field's name counts as a store. Constructs the walk cannot follow set `stopped`, and
 * the entry function then widens the answer to the maximum, whatever was gathered before.
 */
#include "runtime/interpreter/FieldVariableUse.h"

#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/TreeWalk.h"

#include <algorithm>

namespace vesk {

namespace {

// Walks everything a method's body may run, closures and inner functions included; `stopped`
// at what cannot be seen through.
class FieldStoreWalk final : public TreeWalk {
public:
    FieldStoreWalk(const std::vector<Name>& fields, const std::vector<Name>& methodNames)
        : fields(fields), methodNames(methodNames) {}

    FieldVariableUse use;

    void visit(IdentifierExpr& n) override {
        if (named(methodNames, n.name)) use.namesMethods = true;
    }
    // The callee is walked too, so a sibling method called by bare name reaches the identifier
    // visit and sets `namesMethods`.
    void visit(CallExpr& n) override { expr(n.callee), exprs(n.arguments); }
    void visit(LambdaExpr& n) override {
        if (n.body) n.body->accept(*this);
    }
    void visit(FunctionDeclStmt& n) override {
        declared(n.name);
        if (n.body && !stopped) n.body->accept(*this);
    }
    void visit(AssignStmt& n) override {
        stored(n.target.get());
        TreeWalk::visit(n);
    }
    void visit(UnaryExpr& n) override {
        // Of the unary operators, just these two write to their operand; the rest only need their
        // operand walked.
        if (n.op == TokenType::PlusPlus || n.op == TokenType::MinusMinus) stored(n.operand.get());
        TreeWalk::visit(n);
    }
    void visit(VarDeclStmt& n) override {
        declared(n.name);
        TreeWalk::visit(n);
    }
    void visit(DestructuringVarDeclStmt& n) override {
        for (const auto& binding : n.bindings) declared(binding.name);
        TreeWalk::visit(n);
    }
    void visit(ForeachStmt& n) override {
        declared(n.variable);
        TreeWalk::visit(n);
    }
    void visit(TryCatchStmt& n) override {
        declared(n.catchVariable);
        TreeWalk::visit(n);
    }
    void visit(ClassDeclStmt&) override { stopped = true; }
    void visit(ComponentDeclStmt&) override { stopped = true; }
    void visit(WebElementStmt&) override { stopped = true; }
    void visit(WebTextStmt&) override { stopped = true; }
    void visit(WebStateDeclStmt&) override { stopped = true; }
    void visit(WebEffectStmt&) override { stopped = true; }
    void visit(WebStyleDeclStmt&) override { stopped = true; }
    void visit(WebRouteStmt&) override { stopped = true; }
    void visit(WebJsBlockStmt&) override { stopped = true; }

private:
    static bool named(const std::vector<Name>& names, const std::string& text) {
        return std::find(names.begin(), names.end(), Name(text)) != names.end();
    }
    // A field at index 3 sets bit 3, adding 8 to the mask. From index 64 on there is no bit left
    // and the shift would be undefined, so every bit is set instead.
    void declared(const std::string& name) {
        auto found = std::find(fields.begin(), fields.end(), Name(name));
        if (found == fields.end()) return;
        size_t index = size_t(found - fields.begin());
        use.storedFields |= index < 64 ? uint64_t(1) << index : ~uint64_t(0);
        use.storesFields = true;
    }
    // A member target counts by its member name whatever the object is: `other.count = 1` marks
    // the field `count`. An index target changes an element, not the variable, so it marks
    // nothing. Any other kind of target stops the walk.
    void stored(Expression* target) {
        if (auto* identifier = nodeAs<IdentifierExpr>(target)) declared(identifier->name);
        else if (auto* member = nodeAs<MemberExpr>(target)) declared(member->member);
        else if (target && target->nodeKind != NodeKind::IndexExpr) stopped = true;
    }

    const std::vector<Name>& fields;
    const std::vector<Name>& methodNames;
};

} // namespace

FieldVariableUse fieldVariableUse(const FunctionDeclStmt& method, const std::vector<Name>& fields,
                                  const std::vector<Name>& methodNames) {
    FieldStoreWalk walk(fields, methodNames);
    if (method.body) method.body->accept(walk);
    if (walk.stopped) {
        walk.use.storesFields = walk.use.namesMethods = true;
        walk.use.storedFields = ~uint64_t(0);
    }
    return walk.use;
}

} // namespace vesk
