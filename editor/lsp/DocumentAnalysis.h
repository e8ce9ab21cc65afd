#pragma once

#include <memory>
#include <string>

#include "frontend/DiagnosticEngine.h"

namespace vesk {
class Program;
class Scope;
struct Symbol;
} // namespace vesk

namespace vesk::lsp {

// A stored document lexed, parsed and type-checked afresh for one request (completion, hover,
// definition), with the document URI as its file name and no source path. Whatever the
// front end and the checker record is kept here and never published. A document too large to
// check (DocumentLimits.h) is not analysed: it has no global names.
class DocumentAnalysis {
public:
    DocumentAnalysis(const std::string& text, const std::string& uri);
    ~DocumentAnalysis();
    DocumentAnalysis(const DocumentAnalysis&) = delete;
    DocumentAnalysis& operator=(const DocumentAnalysis&) = delete;

    // The global name `name` (top-level declarations, builtins, module names); null when none.
    Symbol* lookupGlobal(const std::string& name) const;

private:
    DiagnosticEngine engine;
    std::shared_ptr<Program> program;
    std::shared_ptr<Scope> globals;
};

} // namespace vesk::lsp
