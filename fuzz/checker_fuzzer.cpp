// Feeds arbitrary bytes through the lexer and the parser and, when they record no error, the
// type checker: any input must end in diagnostics and a typed tree, never a crash, a hang or
// a sanitizer report. Module names resolve from an empty folder, so `use` finds files only
// by absolute or working-folder paths.
#include "checker/TypeChecker.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "stdlib/ModuleTable.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace vesk;

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

const std::string& emptyFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/vesk-checker-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/nonexistent");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vesk::installStandardLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = emptyFolder() + "/fuzz.vesk";
    DiagnosticEngine engine;
    std::vector<Token> tokens = Lexer(text, FilePath(path), engine).tokenize();
    if (engine.hasErrors)
        return 0;
    std::shared_ptr<Program> program = Parser(std::move(tokens), engine).parseProgram();
    if (!program || engine.hasErrors)
        return 0;

    std::shared_ptr<Scope> global;
    {
        TypeChecker checker(engine);
        checker.setSourcePath(path);
        checker.check(*program);
        require(checker.currentScope == checker.getGlobalScope()); // every scope entered was left
        global = checker.getGlobalScope();
    }
    require(global->lookup("print") != nullptr); // the global scope outlives the checker

    std::ostringstream printed;
    engine.printAll(printed);
    return 0;
}
