/*
 * Sets up the checker and maintains its chain of scopes, in which each scope holds its parent and
 * the outermost is the global one.
 */
#include "checker/TypeChecker.h"

#include <filesystem>

namespace vesk {

TypeChecker::TypeChecker(DiagnosticEngine& diagnostics) : diagnostics(diagnostics) { initBuiltins(); }

TypeChecker::~TypeChecker() = default;

void TypeChecker::setSourcePath(const std::string& path) {
    sourcePath = path;
    if (path.empty()) return;
    try {
        // "src/app/main" gives "src/app"; a bare file name gives an empty folder.
        sourceDir = std::filesystem::path(path).parent_path().string();
    } catch (...) {
        // Keep the previous folder: module lookups then start from there.
    }
}

std::shared_ptr<Scope> TypeChecker::getGlobalScope() const {
    std::shared_ptr<Scope> scope = currentScope;
    while (scope && scope->parent) scope = scope->parent;
    return scope;
}

std::shared_ptr<ClassType> TypeChecker::makeClassType(const std::string& name) {
    auto type = std::make_shared<ClassType>(name);
    if (auto global = getGlobalScope()) global->classTypes.push_back(type);
    return type;
}

void TypeChecker::enterScope() { currentScope = std::make_shared<Scope>(std::move(currentScope)); }

void TypeChecker::exitScope() {
    // The global scope is never left, so a surplus call changes nothing.
    if (!currentScope || !currentScope->parent) return;
    // Holds the scope being left alive while its parent is read from it.
    std::shared_ptr<Scope> left = std::move(currentScope);
    currentScope = left->parent;
}

} // namespace vesk
