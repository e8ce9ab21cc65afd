#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/dap/EvaluationBudget.h"
#include "editor/protocol/SessionInput.h"
#include "stdlib/text/JsonValue.h"

namespace vesk::dap {

// The debug adapter. It simulates the debuggee: launch records the path of an existing
// program file, the run and step requests move a current line through the breakpoint lines of
// that path without running anything, and evaluate compiles each expression with an
// interpreter of its own, in a process of its own, under `evaluationBudget` (which launch takes
// from "evaluationSeconds" and "evaluationMemoryMiB" when given). While an evaluation runs,
// the requests that arrive are read and kept in order; a disconnect or terminate among them
// stops it at once, and evaluations asked for before that request are refused rather than
// run. The end of the input means the editor is gone: it stops a running evaluation as a
// disconnect does, and the evaluations still queued are refused. A request that cannot be
// carried out is answered with "success" false and a message saying why.
class DapServer {
public:
    std::ostream* out;
    bool running = true;
    int64_t nextSeq = 1; // shared by responses and events
    std::string program;
    bool stopOnEntry = false;
    int64_t currentLine = 1;
    // Source path, exactly as the client sent it, to its breakpoint lines in accepted order.
    std::unordered_map<std::string, std::vector<int64_t>> breakpoints;
    // Variable name to display text.
    std::unordered_map<std::string, std::string> variables{{"__status__", "ready"}};
    EvaluationBudget evaluationBudget;

    DapServer();
    ~DapServer();

    // Serves requests from `in` until end of input, a framing stop, or disconnect.
    void run(std::istream& in, std::ostream& out);

    // One message body: parsed, and answered when it is a request.
    void handleMessage(const std::string& body);

    // The response body of one request; events it causes are sent before it returns.
    stdlib::JsonValue handleRequest(const std::string& command, const stdlib::JsonValue& arguments, int64_t seq);

    void sendMessage(const stdlib::JsonValue& message);
    void sendEvent(const std::string& event, const stdlib::JsonValue& body);
    void sendResponse(int64_t requestSeq, const std::string& command, bool success, const stdlib::JsonValue& body,
                      const std::string& message);

private:
    stdlib::JsonValue initialize();
    stdlib::JsonValue launch(const stdlib::JsonValue& arguments);
    stdlib::JsonValue configurationDone();
    stdlib::JsonValue disconnect();
    stdlib::JsonValue terminate();

    // The simulated run (DapExecution.cpp).
    stdlib::JsonValue setBreakpoints(const stdlib::JsonValue& arguments);
    stdlib::JsonValue threads() const;
    stdlib::JsonValue stackTrace() const;
    stdlib::JsonValue scopes() const;
    stdlib::JsonValue continueRun();
    stdlib::JsonValue step(int64_t lines);
    void sendStopped(const char* reason);
    void sendTerminatedAndExited();

    // The variables view and the debug console (DapEvaluation.cpp).
    stdlib::JsonValue listVariables(const stdlib::JsonValue& arguments) const;
    stdlib::JsonValue evaluate(const stdlib::JsonValue& arguments);
    stdlib::JsonValue setVariable(const stdlib::JsonValue& arguments);

    // The session's input while `run` serves it (DapInput.cpp): each message with whether it
    // ends the session or the program (disconnect, terminate).
    struct Arrival {
        std::string body;
        bool stops = false;
    };
    editor::MessageQueue<Arrival>* input = nullptr;
    size_t stopsPending = 0; // among the messages read ahead

    static Arrival arrival(std::string& body);
    // The next message to serve: one read ahead first, else the next from the input.
    bool nextMessage(std::string& body);
    // Reads the messages that have arrived, without waiting for more. Then why an evaluation
    // must not run on: a disconnect or terminate is among those read ahead, or the input has
    // ended; null when it may.
    const char* stopReason();
};

} // namespace vesk::dap
