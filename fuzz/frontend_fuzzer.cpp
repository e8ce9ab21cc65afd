// Feeds arbitrary bytes through the lexer and the parser: any input must end in diagnostics
// or a tree, never a crash, a hang or a sanitizer report.
#include "frontend/Lexer.h"
#include "frontend/Parser.h"

#include <cstdint>
#include <sstream>

using namespace vesk;

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// What the parser relies on: a final EndOfFile, and tokens in order inside the text.
void checkTokens(const std::vector<Token>& tokens, size_t size) {
    require(!tokens.empty() && tokens.back().type == TokenType::EndOfFile);
    uint64_t previous = 0;
    for (const Token& token : tokens) {
        require(token.location.offset >= previous);
        require(token.location.offset + token.location.length <= size);
        require(token.location.line >= 1 && token.location.column >= 1);
        previous = token.location.offset;
    }
}

} // namespace

// A smaller quarantine than the default keeps freed memory in reuse: with the default every
// run touches fresh pages, and page faults dominate the run time of these small inputs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DiagnosticEngine engine;
    std::vector<Token> tokens = Lexer(text, FilePath("fuzz.vesk"), engine).tokenize();
    checkTokens(tokens, size);

    // Small inputs also go through the single-expression entry that interpolation uses.
    if (size < 4096) {
        DiagnosticEngine expressionEngine;
        Parser(tokens, expressionEngine).parseExpression();
    }

    Parser parser(std::move(tokens), engine);
    parser.webMode = size % 2 == 1; // the web compiler parses with web mode on from the start
    std::shared_ptr<Program> program = parser.parseProgram();
    require(program != nullptr || engine.hasErrors);

    std::ostringstream printed;
    engine.printAll(printed);
    return 0;
}
