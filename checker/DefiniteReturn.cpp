/*
 * Judges a statement by its kind, the two functions calling each other for nested lists, and
 * answers false for null or a kind not handled.
 */
#include "checker/DefiniteReturn.h"

namespace vesk {

namespace {

// One returning statement is enough wherever it stands, since nothing after it can run; an empty
// list gives false.
bool anyReturns(const std::vector<std::shared_ptr<Statement>>& statements) {
    for (const auto& statement : statements)
        if (checkDefinitelyReturns(statement)) return true;
    return false;
}

} // namespace

bool checkDefinitelyReturns(const std::shared_ptr<Statement>& statement) {
    // "else if" chains are followed in a loop, so their length costs no native stack.
    const Statement* current = statement.get();
    while (current) {
        if (dynamic_cast<const ReturnStmt*>(current) || dynamic_cast<const ThrowStmt*>(current)) return true;
        if (auto* block = dynamic_cast<const BlockStmt*>(current)) return anyReturns(block->statements);
        if (auto* branch = dynamic_cast<const IfStmt*>(current)) {
            if (!branch->elseBranch || !checkDefinitelyReturns(branch->thenBranch)) return false;
            current = branch->elseBranch.get();
            continue;
        }
        if (auto* attempt = dynamic_cast<const TryCatchStmt*>(current)) {
            // A finally that returns decides alone, because it runs whether the try block
            // completes or throws.
            if (attempt->finallyBlock && checkDefinitelyReturns(attempt->finallyBlock)) return true;
            if (!attempt->catchBlock) return false;
            return checkDefinitelyReturns(attempt->tryBlock) && checkDefinitelyReturns(attempt->catchBlock);
        }
        if (auto* match = dynamic_cast<const MatchStmt*>(current)) {
            if (match->cases.empty()) return false;
            bool wildcard = false;
            for (const auto& arm : match->cases) {
                if (!anyReturns(arm.body)) return false;
                wildcard = wildcard || arm.isWildcard;
            }
            // Without a wildcard a value may match no arm and run on, so two returning arms and no
            // wildcard give false.
            return wildcard;
        }
        return false;
    }
    return false;
}

} // namespace vesk
