#pragma once

#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/NodeCache.h"

namespace vesk {

// Whether running `statement` may define a name in the scope it runs in: a declaration or
// `use`, or one held by a part that runs in that same scope (a branch or loop body that is no
// block, a `switch` case, the `try` and `finally` parts). A nested block defines in a scope of
// its own or nowhere; loops with a scope of their own, `match` arms (see armOpensScope) and
// catch clauses define nothing outside it.
inline bool definesInScope(const Statement* statement) {
    while (statement) {
        switch (statement->nodeKind) {
        case NodeKind::VarDeclStmt:
        case NodeKind::DestructuringVarDeclStmt:
        case NodeKind::FunctionDeclStmt:
        case NodeKind::UseStmt: return true;
        case NodeKind::IfStmt: {
            auto* node = static_cast<const IfStmt*>(statement);
            if (definesInScope(node->thenBranch.get())) return true;
            statement = node->elseBranch.get(); // an "else if" chain is walked in this loop
            continue;
        }
        case NodeKind::WhileStmt: statement = static_cast<const WhileStmt*>(statement)->body.get(); continue;
        case NodeKind::DoWhileStmt: statement = static_cast<const DoWhileStmt*>(statement)->body.get(); continue;
        case NodeKind::SwitchStmt:
            for (const SwitchCase& c : static_cast<const SwitchStmt*>(statement)->cases)
                for (const auto& inner : c.body)
                    if (definesInScope(inner.get())) return true;
            return false;
        case NodeKind::TryCatchStmt: {
            auto* node = static_cast<const TryCatchStmt*>(statement);
            if (definesInScope(node->tryBlock.get())) return true;
            statement = node->finallyBlock.get();
            continue;
        }
        default: return false; // blocks, for and foreach loops, and statements that define nothing
        }
    }
    return false;
}

// A `match` arm's names are its own, as the checker types them: an arm that defines any runs
// in a scope of its own.
inline bool armOpensScope(const MatchCase& arm) {
    for (const auto& statement : arm.body)
        if (definesInScope(statement.get())) return true;
    return false;
}

// A block needs a scope of its own only when running it may define a name there. The evaluator
// and the scope resolver both follow this rule, so the scopes the resolver counts are the
// scopes that run.
inline bool blockOpensScope(const BlockStmt& block) {
    for (const auto& statement : block.statements)
        if (definesInScope(statement.get())) return true;
    return false;
}

// Whether a block runs in a scope of its own: as blockOpensScope says, unless the block merger
// (or an earlier run) settled it in the block's cache.
inline bool runsInOwnScope(const BlockStmt& block) {
    if (const RuntimeNodeCache* cache = block.runtimeCache.get()) return static_cast<const BlockCache*>(cache)->needsScope;
    return blockOpensScope(block);
}

// Whether a `for` loop runs in a scope of its own: always, unless the block merger said otherwise.
inline bool runsInOwnScope(const ForStmt& loop) {
    const RuntimeNodeCache* cache = loop.runtimeCache.get();
    return !cache || static_cast<const ForCache*>(cache)->ownScope;
}

} // namespace vesk
