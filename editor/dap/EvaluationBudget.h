#pragma once

#include <cstddef>
#include <string>

namespace vesk::dap {

// What one debug-console evaluation may spend before it is stopped.
struct EvaluationBudget {
    double seconds = 5.0;
    size_t bytes = size_t(512) << 20; // growth of resident memory over the adapter's own
};

// How an evaluation under a budget ended.
struct EvaluationOutcome {
    enum class Status { Done, OutOfTime, OutOfMemory, Failed };
    Status status = Status::Failed;
    std::string text; // the display text when Done, else why it stopped
};

// Evaluates `expression` (see evaluateExpression) in a child process of its own, so that an
// endless loop or a runaway allocation can be stopped without touching the adapter: the
// child is killed, with whatever it started, once it runs past the budget's time or memory.
// What the evaluation prints goes where the adapter's standard output goes; it reads nothing.
// The child holds none of the adapter's other descriptors and is killed when the adapter ends.
EvaluationOutcome evaluateWithinBudget(const std::string& expression, const EvaluationBudget& budget);

// The display text of `expression` compiled and run by an interpreter of its own: "null" for
// text that does not lex or parse, the expression text itself when evaluation throws. Throws
// std::bad_alloc when memory runs out.
std::string evaluateExpression(const std::string& expression);

} // namespace vesk::dap
