#include "runtime/interpreter/ScopeResolver.h"

#include "frontend/ast/NodeCast.h"
#include "runtime/environment/Environment.h"
#include "runtime/interpreter/BlockMerger.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/NodeCache.h"

#include <algorithm>
#include <cstdint>

namespace vesk {

void ScopeResolver::Scope::declare(Name name) {
    if (indexOf(name) >= 0) return;
    names.push_back(name);
    if (names.size() < INDEXED_FROM) return;
    if (positions.empty())
        for (size_t i = 0; i < names.size(); ++i) positions.emplace(names[i], int(i));
    else
        positions.emplace(name, int(names.size() - 1));
}

int ScopeResolver::Scope::indexOf(Name name) const {
    if (!positions.empty()) {
        auto found = positions.find(name);
        return found == positions.end() ? -1 : found->second;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

void ScopeResolver::resolveProgram(const Program& program) {
    BlockMerger::mergeBlocks(program);
    ScopeResolver resolver;
    // The top level runs in the global scope, or in the scope of a `use` that loads the file.
    Scope top;
    top.opaque = true;
    top.topLevel = true;
    resolver.runIn(program.statements, top);
}

void ScopeResolver::runIn(const StmtList& statements, Scope& scope) {
    for (const auto& s : statements) collect(s.get(), scope);
    for (const auto& s : statements) statement(s.get(), scope);
}

void ScopeResolver::collect(const Statement* s, Scope& scope) {
    if (!s) return;
    switch (s->nodeKind) {
    case NodeKind::VarDeclStmt: scope.declare(Name(static_cast<const VarDeclStmt*>(s)->name)); return;
    case NodeKind::DestructuringVarDeclStmt:
        for (const auto& binding : static_cast<const DestructuringVarDeclStmt*>(s)->bindings)
            scope.declare(Name(binding.name));
        return;
    case NodeKind::FunctionDeclStmt: scope.declare(Name(static_cast<const FunctionDeclStmt*>(s)->name)); return;
    case NodeKind::UseStmt: // a script file may define anything here
        scope.opaque = true;
        scope.method = false;
        return;
    case NodeKind::BlockStmt: {
        auto* block = static_cast<const BlockStmt*>(s);
        if (!runsInOwnScope(*block))
            for (const auto& inner : block->statements) collect(inner.get(), scope);
        return;
    }
    case NodeKind::IfStmt: {
        auto* node = static_cast<const IfStmt*>(s);
        collect(node->thenBranch.get(), scope);
        collect(node->elseBranch.get(), scope);
        return;
    }
    case NodeKind::WhileStmt: collect(static_cast<const WhileStmt*>(s)->body.get(), scope); return;
    case NodeKind::DoWhileStmt: collect(static_cast<const DoWhileStmt*>(s)->body.get(), scope); return;
    case NodeKind::SwitchStmt:
        for (const SwitchCase& c : static_cast<const SwitchStmt*>(s)->cases)
            for (const auto& inner : c.body) collect(inner.get(), scope);
        return;
    case NodeKind::MatchStmt:
        for (const MatchCase& c : static_cast<const MatchStmt*>(s)->cases)
            if (!armOpensScope(c))
                for (const auto& inner : c.body) collect(inner.get(), scope);
        return;
    case NodeKind::TryCatchStmt: {
        auto* node = static_cast<const TryCatchStmt*>(s);
        collect(node->tryBlock.get(), scope);
        collect(node->finallyBlock.get(), scope);
        return; // the catch clause has a scope of its own
    }
    case NodeKind::ForStmt: {
        auto* node = static_cast<const ForStmt*>(s);
        if (runsInOwnScope(*node)) return;
        collect(node->initializer.get(), scope);
        collect(node->increment.get(), scope);
        collect(node->body.get(), scope);
        return;
    }
    default: return; // foreach loops open their own scope; the rest define nothing
    }
}

void ScopeResolver::statement(const Statement* s, Scope& scope) {
    if (!s) return;
    switch (s->nodeKind) {
    case NodeKind::BlockStmt: {
        // As `execute` runs it: a block opens a scope only when it defines names.
        auto* block = static_cast<const BlockStmt*>(s);
        if (runsInOwnScope(*block)) {
            Scope inner;
            inner.parent = &scope;
            runIn(block->statements, inner);
        } else {
            for (const auto& innerStatement : block->statements) statement(innerStatement.get(), scope);
        }
        return;
    }
    case NodeKind::VarDeclStmt: {
        auto* node = static_cast<const VarDeclStmt*>(s);
        expression(node->initializer.get(), scope);
        // The name's slot in a scope whose names are all known: it is bound there whatever
        // order the declarations run in, so reads by address keep finding it.
        int index = scope.opaque ? -1 : scope.indexOf(Name(node->name));
        if (index >= 0 && index < Environment::SLOT_COUNT)
            nodeCache<VarDeclCache>(*node, [&] {
                return std::make_unique<VarDeclCache>(node->name, node->typeName);
            }).slot = uint8_t(index);
        return;
    }
    case NodeKind::DestructuringVarDeclStmt:
        expression(static_cast<const DestructuringVarDeclStmt*>(s)->initializer.get(), scope);
        return;
    case NodeKind::AssignStmt: {
        auto* node = static_cast<const AssignStmt*>(s);
        expression(node->target.get(), scope);
        expression(node->value.get(), scope);
        return;
    }
    case NodeKind::ExprStmt: expression(static_cast<const ExprStmt*>(s)->expression.get(), scope); return;
    case NodeKind::IfStmt: {
        auto* node = static_cast<const IfStmt*>(s);
        expression(node->condition.get(), scope);
        statement(node->thenBranch.get(), scope);
        statement(node->elseBranch.get(), scope);
        return;
    }
    case NodeKind::WhileStmt: {
        auto* node = static_cast<const WhileStmt*>(s);
        expression(node->condition.get(), scope);
        statement(node->body.get(), scope);
        return;
    }
    case NodeKind::DoWhileStmt: {
        auto* node = static_cast<const DoWhileStmt*>(s);
        statement(node->body.get(), scope);
        expression(node->condition.get(), scope);
        return;
    }
    case NodeKind::ForStmt: {
        auto* node = static_cast<const ForStmt*>(s);
        Scope loop;
        loop.parent = &scope;
        Scope& runs = runsInOwnScope(*node) ? loop : scope; // a merged loop's names were collected with the scope's
        if (&runs == &loop) {
            collect(node->initializer.get(), loop);
            collect(node->increment.get(), loop);
            collect(node->body.get(), loop);
        }
        statement(node->initializer.get(), runs);
        expression(node->condition.get(), runs);
        statement(node->body.get(), runs);
        statement(node->increment.get(), runs);
        return;
    }
    case NodeKind::ForeachStmt: {
        auto* node = static_cast<const ForeachStmt*>(s);
        expression(node->iterable.get(), scope); // before the loop's scope opens
        Scope loop;
        loop.parent = &scope;
        loop.declare(Name(node->variable));
        collect(node->body.get(), loop);
        statement(node->body.get(), loop);
        return;
    }
    case NodeKind::SwitchStmt: {
        auto* node = static_cast<const SwitchStmt*>(s);
        expression(node->discriminant.get(), scope);
        for (const SwitchCase& c : node->cases) {
            expression(c.value.get(), scope);
            for (const auto& inner : c.body) statement(inner.get(), scope);
        }
        return;
    }
    case NodeKind::MatchStmt: {
        auto* node = static_cast<const MatchStmt*>(s);
        expression(node->subject.get(), scope);
        for (const MatchCase& c : node->cases) {
            for (const auto& pattern : c.patterns) expression(pattern.get(), scope);
            if (armOpensScope(c)) {
                Scope arm;
                arm.parent = &scope;
                runIn(c.body, arm);
            } else {
                for (const auto& inner : c.body) statement(inner.get(), scope);
            }
        }
        return;
    }
    case NodeKind::ReturnStmt: expression(static_cast<const ReturnStmt*>(s)->value.get(), scope); return;
    case NodeKind::ThrowStmt: expression(static_cast<const ThrowStmt*>(s)->value.get(), scope); return;
    case NodeKind::TryCatchStmt: {
        auto* node = static_cast<const TryCatchStmt*>(s);
        statement(node->tryBlock.get(), scope);
        if (node->catchBlock) {
            Scope clause;
            clause.parent = &scope;
            clause.declare(Name(node->catchVariable.empty() ? std::string("error") : node->catchVariable));
            collect(node->catchBlock.get(), clause);
            statement(node->catchBlock.get(), clause);
        }
        statement(node->finallyBlock.get(), scope);
        return;
    }
    case NodeKind::FunctionDeclStmt: {
        auto* node = static_cast<const FunctionDeclStmt*>(s);
        function(node->parameters, node->body.get(), &scope);
        return;
    }
    case NodeKind::ClassDeclStmt: {
        auto* node = static_cast<const ClassDeclStmt*>(s);
        // Field initializers run in whatever scope `new` runs in.
        for (const auto& field : node->fields) {
            Scope unknown;
            unknown.opaque = true;
            if (field) expression(field->initializer.get(), unknown);
        }
        // A method's scope lays out the instance's fields in their order: the declared ones,
        // when their names are distinct (an instance holds one field per name).
        std::vector<Name> fields, methodNames;
        bool distinct = true;
        for (const auto& field : node->fields) {
            Name name(field ? field->name : std::string());
            distinct &= field && std::find(fields.begin(), fields.end(), name) == fields.end();
            fields.push_back(name);
        }
        for (const auto& m : node->methods)
            if (m) methodNames.push_back(Name(m->name));
        for (const auto& m : node->methods)
            if (m) method(*m, distinct ? &fields : nullptr, methodNames);
        return;
    }
    default: return;
    }
}

void ScopeResolver::function(const std::vector<Parameter>& parameters, const BlockStmt* body, const Scope* closure) {
    // A call's scope: the parameters first, then what the body defines; the body's statements
    // run in it directly.
    Scope call;
    call.parent = closure;
    for (const Parameter& p : parameters) call.declare(Name(p.name));
    if (body) runIn(body->statements, call);
}

void ScopeResolver::method(const FunctionDeclStmt& m, const std::vector<Name>* fields,
                           const std::vector<Name>& methodNames) {
    // The method's scope holds the instance's fields, `this` and the parameters, a later name
    // rebinding an earlier one, then what the body defines and, on demand, the sibling methods.
    Scope call;
    call.opaque = true;
    if (fields) {
        call.method = true;
        for (Name field : *fields) call.declare(field);
        call.declare(Name("this"));
        for (const Parameter& p : m.parameters) call.declare(Name(p.name));
        call.laidOut = call.names.size();
        call.methodNames = &methodNames;
    }
    if (m.body) runIn(m.body->statements, call);
}

void ScopeResolver::expression(const Expression* e, const Scope& scope) {
    if (!e) return;
    switch (e->nodeKind) {
    case NodeKind::IdentifierExpr: address(*static_cast<const IdentifierExpr*>(e), scope); return;
    case NodeKind::BinaryExpr: {
        auto* node = static_cast<const BinaryExpr*>(e);
        expression(node->left.get(), scope);
        expression(node->right.get(), scope);
        return;
    }
    case NodeKind::UnaryExpr: expression(static_cast<const UnaryExpr*>(e)->operand.get(), scope); return;
    case NodeKind::CallExpr: {
        auto* node = static_cast<const CallExpr*>(e);
        expression(node->callee.get(), scope);
        for (const auto& argument : node->arguments) expression(argument.get(), scope);
        return;
    }
    case NodeKind::MemberExpr: expression(static_cast<const MemberExpr*>(e)->object.get(), scope); return;
    case NodeKind::IndexExpr: {
        auto* node = static_cast<const IndexExpr*>(e);
        expression(node->object.get(), scope);
        expression(node->index.get(), scope);
        return;
    }
    case NodeKind::NewExpr:
        for (const auto& argument : static_cast<const NewExpr*>(e)->arguments) expression(argument.get(), scope);
        return;
    case NodeKind::ArrayLiteralExpr:
        for (const auto& element : static_cast<const ArrayLiteralExpr*>(e)->elements) expression(element.get(), scope);
        return;
    case NodeKind::TupleExpr:
        for (const auto& element : static_cast<const TupleExpr*>(e)->elements) expression(element.get(), scope);
        return;
    case NodeKind::RangeExpr: {
        auto* node = static_cast<const RangeExpr*>(e);
        expression(node->start.get(), scope);
        expression(node->end.get(), scope);
        return;
    }
    case NodeKind::AwaitExpr: expression(static_cast<const AwaitExpr*>(e)->operand.get(), scope); return;
    case NodeKind::LambdaExpr: {
        auto* node = static_cast<const LambdaExpr*>(e);
        function(node->parameters, node->body.get(), &scope);
        return;
    }
    default: return;
    }
}

void ScopeResolver::address(const IdentifierExpr& identifier, const Scope& scope) {
    Name name(identifier.name);
    auto& variable = nodeCache<VariableCache>(identifier, [&] { return std::make_unique<VariableCache>(name); });
    variable.depth = 0;
    variable.addressed = false;
    variable.topLevelDepth = 0;
    variable.siblingDepth = 0;
    variable.methodDepth = 0;
    unsigned depth = 0;
    const Scope* s = &scope;
    for (; s && (!s->opaque || s->method) && depth <= UINT8_MAX; s = s->parent, ++depth) {
        int index = s->indexOf(name);
        if (index < 0) {
            // A sibling method, or a name of the scopes around the class.
            if (s->method && depth < UINT8_MAX &&
                std::find(s->methodNames->begin(), s->methodNames->end(), name) != s->methodNames->end())
                variable.siblingDepth = uint8_t(depth + 1);
            if (s->method) {
                // A method's scope runs beneath the global scope: a name no sibling method
                // takes is a global, unless the scope binds it after all (checked on reading).
                if (!variable.siblingDepth) {
                    variable.methodDepth = uint8_t(depth + 1);
                    variable.slot = VariableCache::NO_SLOT;
                }
                return;
            }
            continue;
        }
        if (s->method) {
            // The names a body defines are bound in the order they run, after sibling methods
            // bound on demand: their slot is a guess. Read from the scope itself, a name keeps
            // the slot where it was last found instead.
            if (std::find(s->methodNames->begin(), s->methodNames->end(), name) != s->methodNames->end()) return;
            if (size_t(index) >= s->laidOut && depth == 0) return;
        }
        if (index < Environment::SLOT_COUNT) {
            variable.depth = uint8_t(depth);
            variable.slot = uint8_t(index);
            variable.addressed = true;
        }
        return;
    }
    // No scope in between binds the name: it lives at the top level of the file, or further out.
    if (s && s->topLevel && depth < UINT8_MAX) {
        variable.topLevelDepth = uint8_t(depth + 1);
        variable.slot = VariableCache::NO_SLOT; // no scope on the way has it: the first look fails at once
    }
}

void copyAddress(const IdentifierExpr& identifier, VariableCache& variable) {
    if (auto* own = static_cast<const VariableCache*>(identifier.runtimeCache.get())) {
        variable.topLevelDepth = own->topLevelDepth;
        variable.methodDepth = own->methodDepth;
        if (own->topLevelDepth || own->methodDepth) variable.slot = own->slot;
        if (!own->addressed) return;
        variable.depth = own->depth;
        variable.slot = own->slot;
        variable.addressed = true;
    }
}

} // namespace vesk
