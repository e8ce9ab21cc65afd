// Arithmetic and ordering whose operands are strings or objects: the generic operators read
// numbers from a value's payload, which for these is a heap address. Two strings are ordered
// by their text; anything else is refused where it stands instead of computing with addresses.
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/ScriptTypeName.h"

namespace vesk {

namespace {

const char* operatorText(TokenType op) {
    switch (op) {
    case TokenType::Plus: return "+";
    case TokenType::Minus: return "-";
    case TokenType::Star: return "*";
    case TokenType::Slash: return "/";
    case TokenType::Percent: return "%";
    case TokenType::Less: return "<";
    case TokenType::Greater: return ">";
    case TokenType::LessEqual: return "<=";
    case TokenType::GreaterEqual: return ">=";
    case TokenType::PlusPlus: return "++";
    case TokenType::MinusMinus: return "--";
    default: return "?";
    }
}

} // namespace

Value Interpreter::heapOperands(TokenType op, Value left, Value right, const SourceLocation& location) {
    if (left.isString() && right.isString()) {
        int order = left.asString().compare(right.asString());
        switch (op) {
        case TokenType::Less: return Value::fromBool(order < 0);
        case TokenType::Greater: return Value::fromBool(order > 0);
        case TokenType::LessEqual: return Value::fromBool(order <= 0);
        case TokenType::GreaterEqual: return Value::fromBool(order >= 0);
        default: break;
        }
    }
    runtimeError("E0012",
                 std::string("type mismatch: operator '") + operatorText(op) + "' cannot be applied to '" +
                     messageTypeName(left) + "' and '" + messageTypeName(right) + "'",
                 location);
    return Value();
}

Value Interpreter::heapOperand(TokenType op, Value operand, const SourceLocation& location) {
    runtimeError("E0012",
                 std::string("type mismatch: operator '") + operatorText(op) + "' cannot be applied to '" +
                     messageTypeName(operand) + "'",
                 location);
    return Value();
}

} // namespace vesk
