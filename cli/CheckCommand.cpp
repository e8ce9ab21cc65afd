/*
 * Implements the steps from a path to a checked program, each built on the one before: parseFile
 * reads and parses, checkFile adds the type checker, and checkCommand and buildCommand turn the
 * outcome into a status and a success line. The caller owns the engine, which collects the
 * diagnostics of all steps.
 */
#include "cli/CLI.h"

#include "checker/TypeChecker.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"

#include <iostream>

namespace vesk {

void CLI::printDiagnostics(DiagnosticEngine& engine) {
    // What a server printed while it ran is not printed again.
    engine.printNew(std::cout);
    std::cout.flush();
}

std::shared_ptr<Program> CLI::parseFile(const std::string& path, DiagnosticEngine& engine) {
    std::optional<std::string> text = tryReadFile(path);
    if (!text)
        return nullptr;

    std::shared_ptr<Program> program = parseSource(std::move(*text), FilePath(path), engine);
    if (!program) {
        printDiagnostics(engine);
        return nullptr;
    }
    return program;
}

std::shared_ptr<Program> CLI::checkFile(const std::string& path, DiagnosticEngine& engine) {
    std::shared_ptr<Program> program = parseFile(path, engine);
    if (!program)
        return nullptr;
    TypeChecker checker(engine);
    checker.setSourcePath(path);
    checker.check(*program);
    // The verdict is read from the engine, not from the checker, so an error already recorded in
    // the same engine also makes the result null.
    if (engine.hasErrors) {
        printDiagnostics(engine);
        return nullptr;
    }
    return program;
}

int CLI::checkCommand(const std::string& path) {
    DiagnosticEngine engine;
    if (!checkFile(path, engine))
        return 1;

    std::cout << "\u2713 Static check passed: 0 errors in '" << path << "'" << std::endl;
    return 0;
}

int CLI::buildCommand(const std::string& path) {
    // A passing build prints the check's success line and then its own; a failing status is handed
    // on unchanged.
    int status = checkCommand(path);
    if (status != 0)
        return status;
    std::cout << "\u2713 Build complete: '" << path << "' verified successfully." << std::endl;
    return 0;
}

} // namespace vesk
