/*
 * Runs the adapter's session: it takes one message at a time, dispatches it by command name and
 * writes one response for each request. Handlers return the response body or throw, and
 * handleMessage alone turns either into the answer. The expected order is initialize, launch,
 * setBreakpoints and configurationDone, since launch resets the line and configurationDone reads
 * both the program path and its breakpoints. Responses and events draw their numbers from the same
 * counter at the moment they are built, so the numbers follow the order of sending.
 */
#include "editor/dap/DapServer.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/protocol/MessageLoop.h"
#include "editor/protocol/FrameWriter.h"
#include "editor/protocol/JsonFields.h"
#include "editor/protocol/MessageParsing.h"

namespace vesk::dap {

using editor::getField;
using editor::getStringField;
using editor::makeBool;
using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonType;
using stdlib::JsonValue;

// Gives messages a destination even when handleMessage is called without run.
DapServer::DapServer() : out(&std::cout) {}

DapServer::~DapServer() = default;

void DapServer::run(std::istream& in, std::ostream& output) {
    // Remains set after run returns, so the stream must outlive any later sending through this
    // object.
    out = &output;
    running = true;
    editor::MessageQueue<Arrival> queue(in, &DapServer::arrival);
    // The queue lives on this stack frame, so the pointer is valid only during the loop and is
    // cleared after it. While it is null, stopReason finds nothing to stop for and evaluate
    // watches no input.
    input = &queue;
    stopsPending = 0;
    editor::serveEach<std::string>([this](std::string& body) { return nextMessage(body); }, running,
                                   [this](const std::string& body) { handleMessage(body); });
    input = nullptr;
    stopsPending = 0;
}

void DapServer::handleMessage(const std::string& body) {
    editor::MessageFault fault = editor::MessageFault::None;
    JsonValue message = editor::parseMessage(body, fault);
    // Events, responses and anything that is not an object get no answer, because only a request
    // expects one.
    if (message.type != JsonType::Object || getStringField(message, "type", "") != "request")
        return;
    const JsonValue* seqField = getField(message, "seq");
    // A missing or non-numeric "seq" becomes 0, so the request is still answered.
    int64_t seq = seqField && seqField->type == JsonType::Number ? editor::truncateToInt64(seqField->numberValue) : 0;
    std::string command = getStringField(message, "command", "");
    const JsonValue* given = getField(message, "arguments");
    // Must outlive the try block, as the reference below may bind to it. Handlers can then look up
    // fields without checking whether arguments were sent.
    JsonValue emptyArguments = makeObject();
    const JsonValue& arguments = given ? *given : emptyArguments;
    JsonValue result;
    std::string failure;
    try {
        // Thrown inside the try so that a faulty message takes the same path as a failing handler
        // and its command is never carried out.
        if (fault != editor::MessageFault::None)
            throw std::runtime_error(editor::describeFault(fault, "request"));
        result = handleRequest(command, arguments, seq);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (failure.empty())
        sendResponse(seq, command, true, result, "");
    else
        // The request still gets its one answer, marked failed; the session goes on.
        sendResponse(seq, command, false, makeObject(), "'" + command + "' failed: " + failure);
}

JsonValue DapServer::handleRequest(const std::string& command, const JsonValue& arguments, int64_t) {
    if (command == "initialize") return initialize();
    if (command == "launch") return launch(arguments);
    if (command == "setBreakpoints") return setBreakpoints(arguments);
    if (command == "configurationDone") return configurationDone();
    if (command == "threads") return threads();
    if (command == "stackTrace") return stackTrace();
    if (command == "scopes") return scopes();
    if (command == "variables") return listVariables(arguments);
    if (command == "continue") return continueRun();
    if (command == "next" || command == "stepIn") return step(1);
    // The simulation has a single frame to leave, so the line stays where it is.
    if (command == "stepOut") return step(0);
    if (command == "evaluate") return evaluate(arguments);
    if (command == "setVariable") return setVariable(arguments);
    if (command == "disconnect") return disconnect();
    if (command == "terminate") return terminate();
    // An unknown command is answered as a success with an empty body.
    return makeObject();
}

JsonValue DapServer::initialize() {
    JsonValue body = makeObject({{"supportsConfigurationDoneRequest", makeBool(true)},
                                 {"supportsFunctionBreakpoints", makeBool(false)},
                                 {"supportsConditionalBreakpoints", makeBool(false)},
                                 {"supportsHitConditionalBreakpoints", makeBool(false)},
                                 {"supportsEvaluateForHovers", makeBool(true)},
                                 {"supportsStepBack", makeBool(false)},
                                 {"supportsSetVariable", makeBool(true)},
                                 {"supportsTerminateRequest", makeBool(true)}});
    sendEvent("initialized", makeObject());
    return body;
}

// All checks come before the first assignment, so a refused launch changes no member. A later
// successful launch keeps the earlier budget for each setting it leaves out or gives out of range.
JsonValue DapServer::launch(const JsonValue& arguments) {
    std::string path = getStringField(arguments, "program", "");
    // A launch that cannot find its program fails, leaving the state of an earlier launch.
    if (path.empty())
        throw std::runtime_error("no program to launch: \"program\" must name a source file");
    // The system reads a path up to its first NUL: the check below would look at another file.
    if (path.find('\0') != std::string::npos)
        throw std::runtime_error("no program to launch: \"program\" holds a NUL byte, which no file name can");
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a parent in the path is not a directory, as in "a.vesk/b" where
        // "a.vesk" is a file, so the program cannot exist there either.
        bool missing = errno == ENOENT || errno == ENOTDIR;
        throw std::runtime_error("program '" + path + "' " +
                                 (missing ? std::string("does not exist") : "cannot be reached: " + std::string(std::strerror(errno))));
    }
    // stat follows symbolic links, so a link to a regular file passes, while a directory or a
    // device is refused.
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("program '" + path + "' is not a file");
    if (::access(path.c_str(), R_OK) != 0)
        throw std::runtime_error("program '" + path + "' cannot be read");
    program = std::move(path);
    // The debug console's budget, when the launch configuration gives one.
    const JsonValue* seconds = getField(arguments, "evaluationSeconds");
    // Accepts more than 0 and up to 86400 seconds, which is one day. NaN fails the comparisons and
    // leaves the budget alone.
    if (seconds && seconds->type == JsonType::Number && seconds->numberValue > 0 && seconds->numberValue <= 86400)
        evaluationBudget.seconds = seconds->numberValue;
    const JsonValue* mebibytes = getField(arguments, "evaluationMemoryMiB");
    // The range is checked before the cast, which drops any fraction: 256.5 becomes 256 and,
    // shifted by 20 bits, 268435456 bytes. The upper limit gives 2^40 bytes, which fits a 64-bit
    // size_t.
    if (mebibytes && mebibytes->type == JsonType::Number && mebibytes->numberValue >= 1 && mebibytes->numberValue <= 1 << 20)
        evaluationBudget.bytes = size_t(mebibytes->numberValue) << 20;
    const JsonValue* entry = getField(arguments, "stopOnEntry");
    stopOnEntry = entry && entry->type == JsonType::Bool && entry->boolValue;
    // A new launch starts again at the first line, while breakpoints set earlier are kept.
    currentLine = 1;
    // Quoted because the map holds display text, so the path appears as a string.
    variables["program"] = "\"" + program + "\"";
    return makeObject();
}

JsonValue DapServer::configurationDone() {
    // Stopping on entry wins over breakpoints: the line stays at 1 and continueRun finds them
    // later.
    if (stopOnEntry) {
        sendStopped("entry");
        return makeObject();
    }
    auto found = breakpoints.find(program);
    if (found != breakpoints.end() && !found->second.empty()) {
        // Takes the first line in the client's order. With breakpoints 4 and 9 the program is
        // shown stopped at 4 without a continue request.
        currentLine = found->second.front();
        sendStopped("breakpoint");
    }
    return makeObject();
}

JsonValue DapServer::disconnect() {
    // Ends the loop in run only after this request has been handled, so the events and the
    // response are still sent.
    running = false;
    sendTerminatedAndExited();
    return makeObject();
}

// The capabilities announce terminate: the simulated program ends as when it runs out, and
// the client's disconnect that follows ends the adapter.
JsonValue DapServer::terminate() {
    sendTerminatedAndExited();
    return makeObject();
}

void DapServer::sendMessage(const JsonValue& message) {
    if (out)
        editor::writeMessage(*out, message);
}

// The number is taken here, before the response of the request being handled takes its own, so an
// event has the lower number of the two.
void DapServer::sendEvent(const std::string& event, const JsonValue& body) {
    JsonValue message = makeObject({{"seq", makeNumber(double(nextSeq++))},
                                    {"type", makeStringVal("event")},
                                    {"event", makeStringVal(event)},
                                    {"body", body}});
    sendMessage(message);
}

void DapServer::sendResponse(int64_t requestSeq, const std::string& command, bool success, const JsonValue& body,
                             const std::string& message) {
    JsonValue response = makeObject({{"seq", makeNumber(double(nextSeq++))},
                                     {"type", makeStringVal("response")},
                                     {"request_seq", makeNumber(double(requestSeq))},
                                     {"command", makeStringVal(command)},
                                     {"success", makeBool(success)},
                                     {"body", body}});
    // Only failures pass a text, so a successful response has no "message" field at all.
    if (!message.empty())
        response.objectValue.emplace_back("message", makeStringVal(message));
    sendMessage(response);
}

} // namespace vesk::dap
