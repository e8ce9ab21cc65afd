/*
 * Runs the front end and the type checker once, in the constructor, and keeps the global scope for
 * lookups, which find nothing when the text was too large or gave no tree.
 */
#include "editor/lsp/DocumentAnalysis.h"

#include "checker/Scope.h"
#include "checker/TypeChecker.h"
#include "editor/lsp/DocumentLimits.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk::lsp {

DocumentAnalysis::DocumentAnalysis(const std::string& text, const std::string& uri) {
    if (!isCheckable(text))
        return;
    Lexer lexer(text, uri, engine);
    Parser parser(lexer.tokenize(), engine);
    program = parser.parseProgram();
    if (!program)
        return;
    // Runs even after syntax errors, unlike the published diagnostics.
    TypeChecker checker(engine);
    checker.check(*program);
    globals = checker.getGlobalScope();
}

DocumentAnalysis::~DocumentAnalysis() = default;

Symbol* DocumentAnalysis::lookupGlobal(const std::string& name) const {
    return globals ? globals->lookup(name) : nullptr;
}

} // namespace vesk::lsp
