/*
 * Simulates a program run with nothing but a current line and the breakpoint lists kept per source
 * path. setBreakpoints fills those lists, continueRun and step move the line and announce the
 * result as events, and stackTrace reports where it stands. The ids tie the answers together:
 * thread 1 holds frame 1, whose scope carries variables reference 1. Events go out before the
 * response to the request that caused them.
 */
#include "editor/dap/DapServer.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::dap {

using editor::getField;
using editor::getStringField;
using editor::makeBool;
using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using editor::truncateToInt64;
using stdlib::JsonType;
using stdlib::JsonValue;

namespace {

// The name shown for the program's source: the text after its last separator, or
// "main.vesk" for a path without any.
std::string sourceName(const std::string& program) {
    // Both separators count: "src/app.vesk" gives "app.vesk", and so does "src\app.vesk".
    size_t separator = program.find_last_of("/\\");
    return separator == std::string::npos ? "main.vesk" : program.substr(separator + 1);
}

} // namespace

JsonValue DapServer::setBreakpoints(const JsonValue& arguments) {
    std::string path;
    if (const JsonValue* source = getField(arguments, "source"))
        path = getStringField(*source, "path", "");
    std::vector<int64_t> lines;
    const JsonValue* lineList = getField(arguments, "lines");
    const JsonValue* breakpointList = getField(arguments, "breakpoints");
    bool haveBreakpoints = breakpointList && breakpointList->type == JsonType::Array;
    // Editors send the same breakpoints both ways; "breakpoints" is the current form and
    // "lines" the old one, so one request never counts a breakpoint twice.
    if (haveBreakpoints) {
        for (const JsonValue& breakpoint : breakpointList->arrayValue) {
            const JsonValue* line = getField(breakpoint, "line");
            if (line && line->type == JsonType::Number) {
                int64_t number = truncateToInt64(line->numberValue);
                // An entry that converts to zero or less is dropped, so it has no counterpart in
                // the answer either.
                if (number > 0)
                    lines.push_back(number);
            }
        }
    } else if (lineList && lineList->type == JsonType::Array) {
        for (const JsonValue& line : lineList->arrayValue)
            if (line.type == JsonType::Number)
                lines.push_back(truncateToInt64(line.numberValue));
    }
    JsonValue answered = JsonValue::makeArray({});
    for (int64_t line : lines)
        answered.arrayValue.push_back(makeObject({{"verified", makeBool(true)}, {"line", makeNumber(double(line))}}));
    // The new list replaces the earlier one for this path, so an empty list clears it. The move
    // has to come after the loop above, which still reads the lines.
    breakpoints[path] = std::move(lines);
    return makeObject({{"breakpoints", std::move(answered)}});
}

JsonValue DapServer::threads() const {
    return makeObject(
        {{"threads", JsonValue::makeArray({makeObject({{"id", makeNumber(1)}, {"name", makeStringVal("main")}})})}});
}

JsonValue DapServer::stackTrace() const {
    // Both fields come from the launched path; before a launch the path is empty and the name is
    // "main.vesk".
    JsonValue source = makeObject({{"name", makeStringVal(sourceName(program))}, {"path", makeStringVal(program)}});
    JsonValue frame = makeObject({{"id", makeNumber(1)},
                                  {"name", makeStringVal("main")},
                                  {"line", makeNumber(double(currentLine))},
                                  {"column", makeNumber(1)},
                                  {"source", std::move(source)}});
    return makeObject({{"stackFrames", JsonValue::makeArray({std::move(frame)})}, {"totalFrames", makeNumber(1)}});
}

JsonValue DapServer::scopes() const {
    JsonValue scope = makeObject(
        {{"name", makeStringVal("Locals")}, {"variablesReference", makeNumber(1)}, {"expensive", makeBool(false)}});
    return makeObject({{"scopes", JsonValue::makeArray({std::move(scope)})}});
}

JsonValue DapServer::continueRun() {
    // The lookup needs the launch path and the breakpoint path to be spelled identically.
    auto found = breakpoints.find(program);
    bool stopped = false;
    if (found != breakpoints.end()) {
        for (int64_t line : found->second) {
            // The comparison is strict so that a run leaves the line it stopped on. With
            // breakpoints 3 and 7 and the current line at 3, the run stops at 7; the next one
            // finds no later line and ends the program.
            if (line > currentLine) {
                currentLine = line;
                stopped = true;
                break;
            }
        }
    }
    if (stopped)
        sendStopped("breakpoint");
    else
        sendTerminatedAndExited();
    return makeObject({{"allThreadsContinued", makeBool(true)}});
}

// A step of 0, used for stepOut, keeps the line but still reports a stop, which the client waits
// for after a step request.
JsonValue DapServer::step(int64_t lines) {
    // The line number saturates instead of wrapping after endless steps.
    if (lines > 0 && currentLine < INT64_MAX)
        currentLine += lines;
    sendStopped("step");
    return makeObject();
}

void DapServer::sendStopped(const char* reason) {
    sendEvent("stopped", makeObject({{"reason", makeStringVal(reason)},
                                     {"threadId", makeNumber(1)},
                                     {"allThreadsStopped", makeBool(true)}}));
}

// Shared by a run that finds no further breakpoint, by terminate and by disconnect. The exit code
// is 0 because no real program ran that could fail.
void DapServer::sendTerminatedAndExited() {
    sendEvent("terminated", makeObject());
    sendEvent("exited", makeObject({{"exitCode", makeNumber(0)}}));
}

} // namespace vesk::dap
