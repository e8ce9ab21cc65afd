#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace vesk::dap {

// What one debug-console evaluation may spend before it is stopped.
struct EvaluationBudget {
    double seconds = 5.0;
    size_t bytes = size_t(512) << 20; // growth of resident memory over the adapter's own
};

// How an evaluation under a budget ended.
struct EvaluationOutcome {
    enum class Status { Done, OutOfTime, OutOfMemory, Interrupted, Failed };
    Status status = Status::Failed;
    std::string text; // the display text when Done, else why it stopped
};

// Why an evaluation stopped by its watch failed.
inline constexpr const char* EVALUATION_INTERRUPTED = "the evaluation was stopped at the editor's request";
// Why an evaluation failed when the editor's input ended while it ran or waited.
inline constexpr const char* EVALUATION_ABANDONED = "the evaluation was stopped: the editor has gone (its input ended)";

// What an evaluation keeps an eye on besides its child: the session's input, so that a request
// that ends the session or the program stops the evaluation at once.
struct EvaluationWatch {
    // Readable when input may have arrived; -1 when there is none to wait for.
    int descriptor = -1;
    // Takes in the input that has arrived; true when the evaluation is to stop now.
    std::function<bool()> stopRequested;
};

// Evaluates `expression` (see evaluateExpression) in a child process of its own, so that an
// endless loop or a runaway allocation can be stopped without touching the adapter: the
// child is killed, with whatever it started, once it runs past the budget's time or memory,
// or as soon as `watch` asks for it. What the evaluation prints goes where the adapter's
// standard output goes; it reads nothing. The child holds none of the adapter's other
// descriptors and is killed when the adapter ends.
EvaluationOutcome evaluateWithinBudget(const std::string& expression, const EvaluationBudget& budget,
                                       EvaluationWatch* watch = nullptr);

// An evaluation that could not finish (its calls nested past the stack), as opposed to a
// runtime error, which shows as the value the evaluation returns.
class EvaluationFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The display text of `expression` compiled and run by an interpreter of its own: "null" for
// text that does not lex or parse, the expression text itself when evaluation throws. Throws
// EvaluationFailure, saying why, when the calls overflow the stack, and std::bad_alloc when
// memory runs out.
std::string evaluateExpression(const std::string& expression);

} // namespace vesk::dap
