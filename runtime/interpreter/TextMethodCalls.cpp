// String method calls whose receiver and arguments are read without running anything: the
// receiver found in place, the method applied with no bound method, no argument rooting and no
// member dispatch.
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {

namespace {

// A receiver found where it lies: a name, or `a[i]` of a named array and a name or constant.
bool receiverInPlace(const Expression& object) {
    if (object.runtimeShortcut == VariableShortcut) return true;
    if (object.runtimeShortcut != ElementShortcut) return false;
    const auto& element = static_cast<const IndexExpr&>(object);
    return element.object && element.object->runtimeShortcut == VariableShortcut && element.index &&
           (element.index->runtimeShortcut == VariableShortcut || element.index->runtimeShortcut == ConstantShortcut);
}

// An argument whose evaluation runs nothing: what it reads stays reachable where it lies.
bool argumentInPlace(const ASTNode* argument) {
    return readsOnly(argument) || (argument && argument->runtimeShortcut == PlainStringShortcut);
}

} // namespace

void Interpreter::considerTextMethod(CallExpr& node, const MemberExpr& member) {
    if (!member.runtimeCache || !member.object || node.arguments.size() > 2) return;
    if (static_cast<const MemberCache&>(*member.runtimeCache).stringMethod == StringMethod::None) return;
    if (!receiverInPlace(*member.object)) return;
    for (const auto& argument : node.arguments)
        if (!argumentInPlace(argument.get())) return;
    node.runtimeShortcut = TextMethodShortcut;
}

bool Interpreter::textInPlace(const Expression& object, Value& text) {
    Value found;
    if (object.runtimeShortcut == VariableShortcut) {
        const Value* held = resolve(*static_cast<VariableCache*>(object.runtimeCache.get()));
        if (!held) return false;
        found = *held;
    } else {
        // Reading a name and a constant changes nothing: anything unusual (out of range, no array)
        // is left to the full call, which reports it.
        const auto& element = static_cast<const IndexExpr&>(object);
        const Value* held = resolve(*static_cast<VariableCache*>(element.object->runtimeCache.get()));
        Value index;
        if (element.index->runtimeShortcut == ConstantShortcut) {
            index = static_cast<const ConstantCache*>(element.index->runtimeCache.get())->value;
        } else if (const Value* named = resolve(*static_cast<VariableCache*>(element.index->runtimeCache.get()))) {
            index = *named;
        }
        auto* array = held ? held->as<ArrayObject>() : nullptr;
        if (!array || index.tag != ValueType::Int || uint64_t(index.integer) >= array->elements.size()) return false;
        found = array->elements[size_t(index.integer)];
    }
    if (found.tag != ValueType::String || !found.object) return false;
    text = found;
    return true;
}

Value Interpreter::textMethodInPlace(CallExpr& node) {
    auto& member = static_cast<MemberExpr&>(*node.callee);
    Value text;
    if (!textInPlace(*member.object, text)) [[unlikely]] {
        visit(node);
        return lastValue;
    }
    // The receiver stays where it was found and the arguments where they are read, so a result
    // made here frees none of them.
    Value args[2];
    size_t count = node.arguments.size();
    for (size_t i = 0; i < count; ++i) args[i] = evaluate(node.arguments[i]);
    StringMethod method = static_cast<const MemberCache&>(*member.runtimeCache).stringMethod;
    Value result;
    // One byte of a longer text (a scanner's `s.substring(i, 1)`): its kept string once met.
    if (method == StringMethod::Substring && count == 2 && args[0].tag == ValueType::Int &&
        args[1].tag == ValueType::Int && args[1].integer == 1) {
        std::string_view s = textOf(text);
        if (uint64_t(args[0].integer) < s.size() && s.size() > 1)
            if (StringObject* known = byteStrings[uint8_t(s[size_t(args[0].integer)])]) result = Value(known);
    }
    if (result.tag == ValueType::Null) result = applyStringMethod(method, text, ValueSpan(args, count));
    if (!fitsAsIs(result, node.resultCheck)) [[unlikely]]
        result = admit(result, node.resultCheck, node.location, "channel element");
    return result;
}

} // namespace vesk
