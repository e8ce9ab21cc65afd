#pragma once

#include "frontend/ast/NodeCast.h"

namespace vesk {

// A block needs a scope of its own only when one of its own statements defines a name there.
// The evaluator and the scope resolver both follow this rule, so the scopes the resolver counts
// are the scopes that run.
inline bool blockOpensScope(const BlockStmt& block) {
    for (const auto& statement : block.statements) {
        const Statement* s = statement.get();
        if (nodeAs<const VarDeclStmt>(s) || nodeAs<const DestructuringVarDeclStmt>(s) ||
            nodeAs<const FunctionDeclStmt>(s) || nodeAs<const UseStmt>(s))
            return true;
    }
    return false;
}

} // namespace vesk
