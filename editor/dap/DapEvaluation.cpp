/*
 * Answers the client's questions about values from one map of names to display texts, and falls
 * back to a budgeted evaluation for expressions that are not in it. setVariable writes the map,
 * listVariables shows it and evaluate looks there first. The failures evaluate raises are
 * exceptions, which handleMessage turns into failed responses.
 */
#include <stdexcept>

#include "editor/dap/DapServer.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::dap {

using editor::getField;
using editor::getStringField;
using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonType;
using stdlib::JsonValue;

JsonValue DapServer::listVariables(const JsonValue& arguments) const {
    JsonValue list = JsonValue::makeArray({});
    const JsonValue* reference = getField(arguments, "variablesReference");
    // Reference 1 is the one that scopes hands out; another reference yields an empty list, not a
    // failure. Each variable carries reference 0, so the client has nothing to expand.
    if (reference && reference->type == JsonType::Number && editor::truncateToInt64(reference->numberValue) == 1) {
        for (const auto& [name, value] : variables)
            list.arrayValue.push_back(makeObject(
                {{"name", makeStringVal(name)}, {"value", makeStringVal(value)}, {"variablesReference", makeNumber(0)}}));
    }
    return makeObject({{"variables", std::move(list)}});
}

JsonValue DapServer::evaluate(const JsonValue& arguments) {
    std::string expression = getStringField(arguments, "expression", "");
    auto named = variables.find(expression);
    // A stored name must match the whole expression exactly, and its text is returned without
    // being evaluated, even when a stop is pending.
    if (named != variables.end())
        return makeObject({{"result", makeStringVal(named->second)}, {"variablesReference", makeNumber(0)}});
    // A disconnect or terminate already sent, or an editor gone, leaves nobody to evaluate for:
    // nothing more is started.
    if (const char* reason = stopReason())
        throw std::runtime_error(reason);
    const char* stoppedBecause = nullptr;
    EvaluationWatch watch;
    watch.descriptor = input ? input->descriptor() : -1;
    // Called on each turn of the wait in evaluateWithinBudget. It holds references to locals of
    // this method, which stay valid because that call returns first, and it keeps the reason so
    // that the failure below can name it.
    watch.stopRequested = [this, &watch, &stoppedBecause] {
        stoppedBecause = stopReason();
        watch.descriptor = input ? input->descriptor() : -1; // -1 once nothing more can arrive
        return stoppedBecause != nullptr;
    };
    EvaluationOutcome outcome = evaluateWithinBudget(expression, evaluationBudget, &watch);
    // Out of time or memory, stopped or failed: the request fails (the loop answers it so) and
    // the adapter goes on.
    if (outcome.status == EvaluationOutcome::Status::Interrupted && stoppedBecause)
        throw std::runtime_error(stoppedBecause);
    if (outcome.status != EvaluationOutcome::Status::Done)
        throw std::runtime_error(outcome.text);
    return makeObject({{"result", makeStringVal(std::move(outcome.text))}, {"variablesReference", makeNumber(0)}});
}

JsonValue DapServer::setVariable(const JsonValue& arguments) {
    std::string name = getStringField(arguments, "name", "");
    std::string value = getStringField(arguments, "value", "");
    // Adds the name or overwrites it; a later evaluate of that name returns this text.
    variables[name] = value;
    return makeObject({{"value", makeStringVal(std::move(value))}, {"variablesReference", makeNumber(0)}});
}

} // namespace vesk::dap
