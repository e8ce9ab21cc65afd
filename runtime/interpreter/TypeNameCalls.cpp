// `typeof(x)` at a site that found the builtin under its name, with `x` a name or a constant:
// the string kept for the kind of `x`, read with no native call.
#include "runtime/builtins/TypeNameStrings.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"

namespace vesk {

void Interpreter::considerTypeName(CallExpr& node, const Value& callee) {
    if (node.runtimeShortcut != NativeCallShortcut || callee.tag != ValueType::Object || !callee.object ||
        callee.object != typeNameBuiltin || !typeNames || node.arguments.size() != 1 || !node.arguments[0])
        return;
    // A sibling method of that name is called in a method body instead (see callsSibling).
    if (static_cast<const VariableCache&>(*node.callee->runtimeCache).siblingDepth) return;
    auto argument = node.arguments[0]->runtimeShortcut;
    if (argument != VariableShortcut && argument != ConstantShortcut) return;
    node.runtimeShortcut = TypeNameShortcut;
}

Value Interpreter::typeNameCall(CallExpr& node) {
    // The name still holds the builtin: a global that no scope in between binds, or the name
    // where its address says. Reading a name or a constant runs nothing, and the value read
    // stays reachable where it lies while its string is made the first time.
    auto& name = *static_cast<VariableCache*>(node.callee->runtimeCache.get());
    const Value* callee = knownGlobal(name);
    if (!callee) callee = resolveInPlace(name);
    const Expression& argument = *node.arguments[0];
    const Value* value = argument.runtimeShortcut == ConstantShortcut
                             ? &static_cast<const ConstantCache&>(*argument.runtimeCache).value
                             : resolveInPlace(static_cast<VariableCache&>(*argument.runtimeCache));
    if (callee && callee->tag == ValueType::Object && callee->object == typeNameBuiltin && value) [[likely]] {
        if (const Value* kept = typeNames->keptFor(*value); kept && kept->tag == ValueType::String) [[likely]]
            return *kept;
        return typeNames->of(*this, value, 1);
    }
    return callNativeSite(node);
}

} // namespace vesk
