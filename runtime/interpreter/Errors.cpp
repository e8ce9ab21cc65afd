// Error objects, stack traces, `throw` and `try`.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <optional>

namespace vesk {

std::string Interpreter::formatStackTrace(const std::vector<StackFrame>& frames) {
    if (frames.empty()) return std::string();
    std::string text = "Stack trace (most recent call first):\n";
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        text += "  at ";
        text += frame->functionName.empty() ? "<anonymous>" : frame->functionName.str();
        if (!frame->fileName.empty())
            text += " (" + frame->fileName.str() + ":" + std::to_string(frame->line) + ":" + std::to_string(frame->column) + ")";
        else if (frame->line != 0)
            text += " (line " + std::to_string(frame->line) + ", col " + std::to_string(frame->column) + ")";
        text += "\n";
    }
    return text;
}

Value Interpreter::createError(const std::string& message, const std::string& name) {
    const CommonNames& n = CommonNames::get();
    std::string errorName = name.empty() ? "Error" : name;
    ClassInstanceObject* error = makeInstance(Name(errorName));
    TempRoots roots(*this);
    Value self = roots.push(Value(error));
    error->setField(n.message, makeString(message));
    error->setField(n.name, makeString(errorName));
    error->setField(n.stack, makeString(formatStackTrace(callStack)));
    error->setField(n.toString, makeNative(n.toString, [this, error](const std::vector<Value>&) {
        const CommonNames& n = CommonNames::get();
        return makeString(error->getField(n.name).toString() + ": " + error->getField(n.message).toString());
    }, self));
    error->setField(n.getMessage, makeNative(n.getMessage, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().message);
    }, self));
    error->setField(n.getName, makeNative(n.getName, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().name);
    }, self));
    error->setField(n.stackTrace, makeNative(n.stackTrace, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().stack);
    }, self));
    return self;
}

void Interpreter::throwError(const std::string& message, const std::string& name) {
    Value error = createError(message, name);
    throw VeskException(hold(error), callStack);
}

void Interpreter::visit(ThrowStmt& node) {
    Value value = node.value && controlSignal == ControlSignal::None ? evaluate(node.value) : Value();
    TempRoots roots(*this);
    roots.push(value);
    if (value.tag == ValueType::String) value = roots.push(createError(value.asString(), "Error"));
    if (auto* instance = value.as<ClassInstanceObject>()) {
        const Name stack = CommonNames::get().stack;
        const Value* existing = instance->findField(stack);
        if (!existing || existing->toString().empty()) instance->setField(stack, makeString(formatStackTrace(callStack)));
    }
    throw VeskException(hold(value), callStack);
}

void Interpreter::visit(TryCatchStmt& node) {
    Environment* scope = currentEnv;
    size_t mark = tempRoots.size();
    std::optional<VeskException> pending;
    try {
        execute(node.tryBlock);
    } catch (const VeskException& caught) {
        currentEnv = scope;
        truncateRoots(mark);
        if (!node.catchBlock) {
            pending = caught;
        } else {
            Name variable = nodeCache<NameCache>(node, [&] {
                return std::make_unique<NameCache>(Name(node.catchVariable.empty() ? std::string("error") : node.catchVariable));
            }).name;
            Value value = caught.value;
            if (!fitsAsIs(value, node.catchCheck)) [[unlikely]]
                value = admit(value, node.catchCheck, node.catchBlock->location, "catch variable", variable.str());
            tempRoots.push_back(value);
            Environment* catchScope = acquireEnvironment(scope);
            currentEnv = catchScope;
            catchScope->define(variable, value);
            tempRoots.pop_back();
            try {
                execute(node.catchBlock);
            } catch (const VeskException& again) {
                pending = again;
                truncateRoots(mark);
            }
            releaseEnvironment(catchScope);
            currentEnv = scope;
        }
    }
    if (node.finallyBlock && controlSignal != ControlSignal::Halt) {
        ControlSignal savedSignal = controlSignal;
        Value savedReturn = returnValue;
        tempRoots.push_back(savedReturn);
        if (pending) tempRoots.push_back(pending->value);
        controlSignal = ControlSignal::None;
        returnValue = Value();
        execute(node.finallyBlock);
        if (controlSignal == ControlSignal::None) {
            controlSignal = savedSignal;
            returnValue = savedReturn;
        }
        truncateRoots(mark);
    }
    if (pending) throw VeskException(*pending);
}

} // namespace vesk
