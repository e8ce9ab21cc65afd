#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vesk {

class DiagnosticEngine;
class Expression;
class Program;

// Running scripts for code that only starts them (the `run` command, the debug adapter's
// evaluation), without the evaluator's class: each call runs in an interpreter of its own,
// which is gone when the call returns. Errors are recorded in `diagnostics`.

// Runs a checked program, then its `main`, with `arguments` as the script's arguments. True
// when the script ended with an exception nobody caught. Standard output is flushed before the
// interpreter is torn down.
bool runProgram(DiagnosticEngine& diagnostics, Program& program, const std::string& path,
                std::vector<std::string> arguments);
// Evaluates one parsed expression; its value as text.
std::string evaluateToText(DiagnosticEngine& diagnostics, const std::shared_ptr<Expression>& expression);

} // namespace vesk
