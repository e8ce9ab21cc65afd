#include <filesystem>

#include "checker/TypeChecker.h"
#include "frontend/modules/BuiltinModules.h"
#include "frontend/modules/FolderSwitch.h"
#include "frontend/Lexer.h"
#include "frontend/ParseSource.h"
#include "frontend/Parser.h"
#include "frontend/ast/NodeCast.h"
#include "frontend/SourceFile.h"
#include "frontend/modules/ModuleResolver.h"

namespace vesk {

// Each name is taken up once per checker, even when it fails, so a failing name is
// reported once and a module that uses itself, directly or not, does not load again.
void TypeChecker::loadModule(const std::string& name, const SourceLocation& location) {
    if (!loadedModuleNames.insert(name).second) return;
    if (const BuiltinModule* module = findBuiltinModule(name)) {
        if (module->declare) module->declare(*this, location);
        return;
    }
    loadModuleFile(name, location);
}

namespace {

std::string findModuleFile(const std::string& name, const std::string& fromDir) {
    try {
        return ModuleResolver::resolveModulePath(name, fromDir);
    } catch (const std::filesystem::filesystem_error&) {
        // The working folder vanished or a listing broke off: nothing can be found.
        return {};
    }
}

} // namespace

void TypeChecker::loadModuleFile(const std::string& name, const SourceLocation& location) {
    std::string path = findModuleFile(name, sourceDir);
    if (path.empty()) {
        diagnostics.error("E0051", "module '" + name + "' does not exist", location,
                          {{"help", "no built-in module or file '" + name + ".vesk' found"}});
        return;
    }
    if (!loadedModulePaths.insert(path).second) return;
    moduleUseSites.emplace(path, location);

    // Only regular files are read: a device or a pipe named by `use` would never end.
    std::error_code ec;
    std::string text, error;
    if (!std::filesystem::is_regular_file(path, ec) || !readSourceFile(path, text, error)) {
        diagnostics.error("E0051", "could not read module file '" + path + "'", location);
        return;
    }

    FolderSwitch moduleDir(sourceDir, std::filesystem::path(path).parent_path().string());
    std::shared_ptr<Program> program = parseSource(std::move(text), FilePath(path), diagnostics);
    if (!program) {
        declareNamesOfBrokenModule(path);
        return;
    }
    modulePrograms.push_back(program);
    check(*program);
}

// A module that does not lex or parse is reported in its own file. Its users should not hear
// of it again at every name they take from it: what its top level still declares, read past
// the errors, is declared with the type `any`, and the modules it uses are loaded as usual.
void TypeChecker::declareNamesOfBrokenModule(const std::string& path) {
    auto text = diagnostics.sources.find(path);
    if (text == diagnostics.sources.end()) return;
    DiagnosticEngine scratch; // the errors were reported once already
    std::vector<Token> tokens = Lexer(text->second, FilePath(path), scratch).tokenize();
    std::shared_ptr<Program> program = Parser(std::move(tokens), scratch).parseProgram();
    if (!program) return;
    auto declare = [this](SymbolKind kind, const std::string& name, const SourceLocation& location) {
        currentScope->define(Symbol(kind, name, Type::Any(), location));
    };
    for (const auto& statement : program->statements) {
        if (auto* use = nodeAs<UseStmt>(statement.get())) {
            for (const auto& name : use->modules) loadModule(name, use->location);
        } else if (auto* declaration = nodeAs<ClassDeclStmt>(statement.get())) {
            declare(SymbolKind::Class, declaration->name, declaration->location);
        } else if (auto* function = nodeAs<FunctionDeclStmt>(statement.get())) {
            declare(SymbolKind::Function, function->name, function->location);
        } else if (auto* variable = nodeAs<VarDeclStmt>(statement.get())) {
            declare(SymbolKind::Variable, variable->name, variable->location);
        } else if (auto* destructuring = nodeAs<DestructuringVarDeclStmt>(statement.get())) {
            for (const auto& binding : destructuring->bindings)
                declare(SymbolKind::Variable, binding.name, destructuring->location);
        }
    }
}

} // namespace vesk
