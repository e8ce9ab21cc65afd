/*
 * Type-checks statements by walking the syntax tree. A visitor first visits its expressions, then
 * reads the staticType found on them, compares it with what the statement demands, and reports a
 * mismatch without stopping the walk. The visitors share currentScope, the inLoop and inSwitch
 * flags, and currentReturnType. Each enterScope needs its exitScope on the same path, or later
 * names land in the wrong scope. Returns, assignments and typed catches also leave a value check
 * on their node.
 */
#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/TypeChecker.h"
#include "checker/ValueChecks.h"
#include "frontend/ast/NodeCast.h"

namespace vesk {

namespace {

// An expression without a type passes, as Any does, so no condition error is reported for it.
bool passesCondition(const std::shared_ptr<Type>& type) {
    return !type || type->kind == TypeKind::Boolean || type->kind == TypeKind::Any;
}

// A value type text that starts with "Future", without building the text: arrays print
// their element first, tuples and functions start with "(" and "function(".
bool printsAsFuture(const Type& type) {
    const Type* t = &type;
    while (t->kind == TypeKind::Array) t = static_cast<const ArrayType*>(t)->element.get();
    // Decided by kind before the name is read, because these two print with their own opening
    // text. An array of tuples ends here too, once the loop has reached its element.
    if (t->kind == TypeKind::Tuple || t->kind == TypeKind::Function) return false;
    return t->name.rfind("Future", 0) == 0;
}

// Saves a flag, sets it for the length of a body, and puts it back.
class FlagSet {
public:
    // saved_ takes the old value before the body sets the flag. In nested loops the inner guard
    // thus puts back true and the outer one false.
    explicit FlagSet(bool& flag) : flag_(flag), saved_(flag) { flag = true; }
    ~FlagSet() { flag_ = saved_; }
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace

void TypeChecker::visitStatements(const std::vector<std::shared_ptr<Statement>>& statements) {
    for (const auto& statement : statements) visitStatement(statement);
}

void TypeChecker::visitLoopBody(Statement* body) {
    // Covers the body alone: the callers visit conditions, initializers and increments outside
    // this flag.
    FlagSet loop(inLoop);
    if (body) body->accept(*this);
}

void TypeChecker::visit(BlockStmt& node) {
    enterScope();
    visitStatements(node.statements);
    exitScope();
}

void TypeChecker::visit(ExprStmt& node) { visitExpression(node.expression); }

void TypeChecker::visit(ThrowStmt& node) { visitExpression(node.value); }

// "else if" chains are walked in a loop: a long chain costs no native stack.
void TypeChecker::visit(IfStmt& node) {
    IfStmt* current = &node;
    while (current) {
        visitExpression(current->condition);
        if (current->condition && !passesCondition(current->condition->staticType))
            diagnostics.error("E0016",
                              "condition must be of type 'Boolean', found '" +
                                  current->condition->staticType->toString() + "'",
                              current->condition->location);
        visitStatement(current->thenBranch);
        Statement* otherwise = current->elseBranch.get();
        // The cast gives null both for a missing else and for one that is not an if. The latter is
        // visited on the next line, which ends the chain; an "else if" goes round the loop
        // instead.
        current = dynamic_cast<IfStmt*>(otherwise);
        if (!current && otherwise) otherwise->accept(*this);
    }
}

void TypeChecker::visit(WhileStmt& node) {
    visitExpression(node.condition);
    if (node.condition && !passesCondition(node.condition->staticType))
        diagnostics.error("E0016", "while condition must be of type 'Boolean'", node.condition->location);
    visitLoopBody(node.body.get());
}

void TypeChecker::visit(DoWhileStmt& node) {
    visitLoopBody(node.body.get());
    visitExpression(node.condition);
}

void TypeChecker::visit(ForStmt& node) {
    // This scope holds the initializer's names for the condition, the increment and the body, and
    // drops them after the loop.
    enterScope();
    visitStatement(node.initializer);
    visitExpression(node.condition);
    // Visited ahead of the body, although it runs after it, so names declared in the body are not
    // yet defined here.
    visitStatement(node.increment);
    visitLoopBody(node.body.get());
    exitScope();
}

void TypeChecker::visit(ForeachStmt& node) {
    // Visited before the scope opens, so the loop variable is not visible in its own iterable.
    visitExpression(node.iterable);
    // The variable stays Any unless the iterable is known to be an array; over an array of strings
    // it is a String.
    std::shared_ptr<Type> element = Type::Any();
    if (node.iterable && node.iterable->staticType && node.iterable->staticType->kind == TypeKind::Array)
        element = static_cast<const ArrayType&>(*node.iterable->staticType).element;
    enterScope();
    currentScope->define(Symbol(SymbolKind::Variable, node.variable, std::move(element), node.location));
    visitLoopBody(node.body.get());
    exitScope();
}

// Cases share the enclosing scope: a name declared in one case is seen by the later ones.
void TypeChecker::visit(SwitchStmt& node) {
    visitExpression(node.discriminant);
    // Lets break through but leaves inLoop alone, so continue inside a switch still needs an
    // enclosing loop.
    FlagSet inCases(inSwitch);
    for (const auto& entry : node.cases) {
        visitExpression(entry.value);
        visitStatements(entry.body);
    }
}

void TypeChecker::visit(MatchStmt& node) {
    visitExpression(node.subject);
    for (const auto& arm : node.cases) {
        for (const auto& pattern : arm.patterns) visitExpression(pattern);
        // Each arm gets its own scope, unlike switch cases. The patterns are visited before it
        // opens, so they do not see names declared in the arm.
        enterScope();
        visitStatements(arm.body);
        exitScope();
    }
}

void TypeChecker::visit(ReturnStmt& node) {
    hasReturn = true;
    // A bare return counts as Void and goes through the same assignability test as a returned
    // value.
    std::shared_ptr<Type> value = Type::Void();
    if (node.value) {
        node.value->accept(*this);
        if (node.value->staticType) value = node.value->staticType;
    }
    // Without a return type, or with one that prints as a Future (an array of futures included),
    // the value is visited but neither compared nor given a valueCheck.
    if (!currentReturnType || printsAsFuture(*currentReturnType)) return;
    if (node.value) node.valueCheck = valueCheckFor(currentReturnType, node.value.get());
    if (!value->isAssignableTo(currentReturnType)) {
        std::vector<DiagnosticNote> notes;
        if (std::string advice = awaitAdvice(node.value.get()); !advice.empty()) notes.push_back({"help", advice});
        diagnostics.error("E0023",
                          "return type mismatch: expected '" + currentReturnType->toString() + "', found '" +
                              value->toString() + "'",
                          node.location, std::move(notes));
    }
}

void TypeChecker::visit(BreakStmt& node) {
    if (!inLoop && !inSwitch)
        diagnostics.error("E0042", "'break' statement outside of loop or switch", node.location);
}

void TypeChecker::visit(ContinueStmt& node) {
    if (!inLoop) diagnostics.error("E0043", "'continue' statement outside of loop", node.location);
}

void TypeChecker::visit(TryCatchStmt& node) {
    visitStatement(node.tryBlock);
    if (node.catchBlock) {
        enterScope();
        std::shared_ptr<Type> type;
        if (!node.catchType.empty()) {
            type = resolveType(node.catchType, node.location);
            node.catchCheck = valueCheckFor(type, nullptr); // anything may be thrown
        } else {
            // A catch without a type gets the type registered as "Error", or Any when there is
            // none, and no catchCheck.
            auto it = namedTypes.find(std::string_view("Error"));
            type = it != namedTypes.end() ? it->second : Type::Any();
        }
        currentScope->define(Symbol(SymbolKind::Variable, node.catchVariable, std::move(type), node.location));
        node.catchBlock->accept(*this);
        exitScope();
    }
    // Comes after the catch scope has closed, so the catch variable is not visible here.
    visitStatement(node.finallyBlock);
}

void TypeChecker::visit(AssignStmt& node) {
    visitExpression(node.target);
    visitExpression(node.value);
    if (!node.target || !node.value) return;
    std::shared_ptr<Type> target = node.target->staticType;
    // A name may read as Any while its stores must meet a declared type. This has to come before
    // valueCheckFor and the assignability test, which would otherwise both use the looser type.
    if (auto* name = nodeAs<IdentifierExpr>(node.target.get()))
        if (Symbol* symbol = currentScope->lookup(name->name); symbol && symbol->storeType) target = symbol->storeType;
    const auto& value = node.value->staticType;
    node.valueCheck = valueCheckFor(target, node.value.get());
    if (auto* member = nodeAs<MemberExpr>(node.target.get())) {
        // The field's declaration is known only at run time when the receiver is any, or is a
        // class declared more than once (its members read as any).
        const auto& receiver = member->object ? member->object->staticType : nullptr;
        node.checksFieldAtRunTime = !receiver || receiver->kind == TypeKind::Any ||
                                    (receiver->kind == TypeKind::Class &&
                                     static_cast<const ClassType&>(*receiver).declaredAgain);
    }
    // Skipped when either side has no type; the value check above has been requested by then
    // regardless.
    if (target && value && !value->isAssignableTo(target)) {
        std::string targetText = target->toString();
        std::string valueText = value->toString();
        std::vector<DiagnosticNote> notes{{"expected", targetText}, {"found", valueText}};
        if (std::string advice = awaitAdvice(node.value.get()); !advice.empty()) notes.push_back({"help", advice});
        diagnostics.error("E0012",
                          "type mismatch: cannot assign value of type '" + valueText + "' to target of type '" +
                              targetText + "'",
                          node.value->location, std::move(notes));
    }
}

} // namespace vesk
