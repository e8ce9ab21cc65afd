#include "checker/TypeChecker.h"

#include <filesystem>

namespace vesk {

namespace {

// A line of another file, named from the folder of the file that mentions it.
std::string placeOf(const SourceLocation& location, const SourceLocation& from) {
    std::string file = location.file.str();
    try {
        namespace fs = std::filesystem;
        fs::path relative =
            fs::absolute(file).lexically_normal().lexically_relative(fs::absolute(from.file.str()).parent_path());
        if (!relative.empty()) file = relative.string();
    } catch (...) {
        // Keep the path as it was recorded.
    }
    return "line " + std::to_string(location.line) + " of " + file;
}

bool samePlace(const SourceLocation& a, const SourceLocation& b) { return a.file == b.file && a.offset == b.offset; }

} // namespace

// A second top-level definition of a name in another file of the program: the run would use
// whichever definition ran last, the checker the first.
bool TypeChecker::defineTopLevel(Symbol symbol) {
    auto [first, fresh] = topLevelNames.try_emplace(symbol.name, symbol.location);
    if (!fresh && !(first->second.file == symbol.location.file))
        diagnostics.error("E0019", "'" + symbol.name + "' is already defined at " + placeOf(first->second, symbol.location),
                          symbol.location,
                          {{"help", "the files of one program share their top-level names: rename one of the two"}});
    return currentScope->define(std::move(symbol));
}

void TypeChecker::reachDeclaration(const std::string& name, const SourceLocation& location) {
    if (notYetDeclared.empty() || deferredDepth) return;
    auto pending = notYetDeclared.find(name);
    if (pending != notYetDeclared.end() && samePlace(pending->second, location)) notYetDeclared.erase(pending);
}

void TypeChecker::checkDeclaredYet(const std::string& name, const SourceLocation& declaration,
                                   const SourceLocation& use) {
    auto pending = notYetDeclared.find(name);
    if (pending == notYetDeclared.end() || !samePlace(pending->second, declaration)) return;
    diagnostics.error("E0018",
                      "'" + name + "' is used before its declaration at line " + std::to_string(declaration.line) +
                          " has run",
                      use,
                      {{"help", "top-level code runs in order: move the declaration of '" + name +
                                    "' above this line, or use it from a function"}});
}

} // namespace vesk
