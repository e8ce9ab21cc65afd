/*
 * Runs a whole program or evaluates one expression, each in a local interpreter that is destroyed
 * on return.
 */
#include "runtime/native/ScriptRunner.h"

#include "runtime/interpreter/InterpreterInline.h"

#include <cstdio>

namespace vesk {

bool runProgram(DiagnosticEngine& diagnostics, Program& program, const std::string& path,
                std::vector<std::string> arguments) {
    Interpreter interpreter(diagnostics);
    interpreter.setSourcePath(path);
    interpreter.setScriptArguments(std::move(arguments));
    interpreter.interpret(program);
    bool uncaught = interpreter.hadUncaughtException;
    std::fflush(stdout);
    return uncaught;
}

std::string evaluateToText(DiagnosticEngine& diagnostics, const std::shared_ptr<Expression>& expression) {
    Interpreter interpreter(diagnostics);
    // Turned into a std::string while the interpreter still exists, because a heap value must not
    // be used after its collector is gone.
    return interpreter.evaluate(expression).toString();
}

} // namespace vesk
