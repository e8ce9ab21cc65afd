#include "frontend/ParseSource.h"

#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk {

std::shared_ptr<Program> parseSource(std::string text, FilePath path, DiagnosticEngine& diagnostics) {
    // Only this text's errors count: an error recorded earlier in another file (a module
    // checked before this one) must not make this text unreadable.
    uint64_t errorsBefore = diagnostics.errorCount();
    std::vector<Token> tokens = Lexer(std::move(text), path, diagnostics).tokenize();
    if (diagnostics.errorCount() != errorsBefore) return nullptr;
    std::shared_ptr<Program> program = Parser(std::move(tokens), diagnostics).parseProgram();
    if (!program || diagnostics.errorCount() != errorsBefore) return nullptr;
    return program;
}

} // namespace vesk
