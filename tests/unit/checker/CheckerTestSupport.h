#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/TypeChecker.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk::testing {

// One checked program: the engine, the tree and the checker that checked it.
struct Checked {
    DiagnosticEngine engine;
    std::shared_ptr<Program> program;
    std::unique_ptr<TypeChecker> checker;
    bool parsed = false;

    // "E0012 2:9 message" per diagnostic, in the order recorded.
    std::vector<std::string> errors() const {
        std::vector<std::string> list;
        for (const auto& d : engine.diagnostics)
            list.push_back(d.code + " " + std::to_string(d.location.line) + ":" + std::to_string(d.location.column) +
                           " " + d.message);
        return list;
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> list;
        for (const auto& d : engine.diagnostics) list.push_back(d.code);
        return list;
    }
    // The type of a top-level variable, printed.
    std::string typeOf(const std::string& name) const {
        Symbol* symbol = checker->getGlobalScope()->lookup(name);
        return symbol && symbol->type ? symbol->type->toString() : "<none>";
    }
};

// Lexes, parses and (when that went cleanly) checks the text as the file path.
inline std::unique_ptr<Checked> checkSource(const std::string& text, const std::string& path = "test.vesk") {
    auto result = std::make_unique<Checked>();
    std::vector<Token> tokens = Lexer(text, FilePath(path), result->engine).tokenize();
    if (!result->engine.hasErrors) result->program = Parser(std::move(tokens), result->engine).parseProgram();
    result->parsed = result->program && !result->engine.hasErrors;
    result->checker = std::make_unique<TypeChecker>(result->engine);
    result->checker->setSourcePath(path);
    if (result->parsed) result->checker->check(*result->program);
    return result;
}

} // namespace vesk::testing
