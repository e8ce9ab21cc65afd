#include "cli/CLI.h"

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/Program.h"
#include "runtime/native/ScriptRunner.h"

namespace vesk {

// `vesk run FILE [args]`: read, lex, parse, check, then interpret. Exits 1 when any error was
// recorded, and also when the script ended with an exception nobody caught: a failed script
// must not report success to its caller.
int CLI::runCommand(const std::string& path, const std::vector<std::string>& args) {
    DiagnosticEngine engine;
    std::shared_ptr<Program> program = checkFile(path, engine);
    if (!program)
        return 1;

    // The interpreter is released before the checker, which stays alive for the run.
    bool uncaught = runProgram(engine, *program, path, args);
    if (engine.hasErrors) {
        printDiagnostics(engine);
        return 1;
    }
    return uncaught ? 1 : 0;
}

} // namespace vesk
