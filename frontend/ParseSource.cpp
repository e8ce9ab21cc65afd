#include "frontend/ParseSource.h"

#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk {

std::shared_ptr<Program> parseSource(std::string text, FilePath path, DiagnosticEngine& diagnostics) {
    std::vector<Token> tokens = Lexer(std::move(text), path, diagnostics).tokenize();
    if (diagnostics.hasErrors) return nullptr;
    std::shared_ptr<Program> program = Parser(std::move(tokens), diagnostics).parseProgram();
    if (!program || diagnostics.hasErrors) return nullptr;
    return program;
}

} // namespace vesk
