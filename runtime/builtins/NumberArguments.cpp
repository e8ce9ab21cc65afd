/*
 * Refuses arguments of numeric builtins that are not numbers: the first one found is reported as a
 * runtime error naming the builtin and the type.
 */
#include "runtime/builtins/NumberArguments.h"

#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/ScriptTypeName.h"

#include <string>

namespace vesk {

// Missing arguments pass: with one argument and a `count` of 2 only that one is checked, so
// callers handle missing ones themselves.
const Value* nonNumber(const std::vector<Value>& args, size_t count) {
    for (size_t i = 0; i < count && i < args.size(); ++i)
        if (args[i].tag != ValueType::Int && args[i].tag != ValueType::Float && args[i].tag != ValueType::Null)
            return &args[i];
    return nullptr;
}

bool numbersGiven(Interpreter& interp, const char* name, const std::vector<Value>& args, size_t count) {
    const Value* misfit = nonNumber(args, count);
    if (!misfit) [[likely]] return true;
    interp.runtimeError("E0012",
                        std::string("type mismatch: '") + name + "' expects numbers, not a value of type '" +
                            messageTypeName(*misfit) + "'",
                        interp.innermostCallLocation());
    return false;
}

} // namespace vesk
