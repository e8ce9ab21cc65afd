#include "editor/dap/DapServer.h"
#include "editor/protocol/JsonFields.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "runtime/interpreter/Interpreter.h"

namespace vesk::dap {

using editor::getField;
using editor::getStringField;
using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonType;
using stdlib::JsonValue;

namespace {

// The display text of `expression` compiled and run by an interpreter of its own: "null" for
// text that does not lex or parse, the expression text itself when evaluation throws.
std::string evaluateExpression(const std::string& expression) {
    try {
        DiagnosticEngine engine;
        Lexer lexer(expression, "<eval>", engine);
        std::vector<Token> tokens = lexer.tokenize();
        if (engine.hasErrors)
            return "null";
        Parser parser(std::move(tokens), engine);
        std::shared_ptr<Expression> parsed = parser.parseExpression();
        if (!parsed || engine.hasErrors)
            return "null";
        Interpreter interpreter(engine);
        return interpreter.evaluate(parsed).toString();
    } catch (...) {
        return expression;
    }
}

} // namespace

JsonValue DapServer::listVariables(const JsonValue& arguments) const {
    JsonValue list = JsonValue::makeArray({});
    const JsonValue* reference = getField(arguments, "variablesReference");
    if (reference && reference->type == JsonType::Number && editor::truncateToInt64(reference->numberValue) == 1) {
        for (const auto& [name, value] : variables)
            list.arrayValue.push_back(makeObject(
                {{"name", makeStringVal(name)}, {"value", makeStringVal(value)}, {"variablesReference", makeNumber(0)}}));
    }
    return makeObject({{"variables", std::move(list)}});
}

JsonValue DapServer::evaluate(const JsonValue& arguments) const {
    std::string expression = getStringField(arguments, "expression", "");
    auto named = variables.find(expression);
    std::string result = named != variables.end() ? named->second : evaluateExpression(expression);
    return makeObject({{"result", makeStringVal(std::move(result))}, {"variablesReference", makeNumber(0)}});
}

JsonValue DapServer::setVariable(const JsonValue& arguments) {
    std::string name = getStringField(arguments, "name", "");
    std::string value = getStringField(arguments, "value", "");
    variables[name] = value;
    return makeObject({{"value", makeStringVal(std::move(value))}, {"variablesReference", makeNumber(0)}});
}

} // namespace vesk::dap
