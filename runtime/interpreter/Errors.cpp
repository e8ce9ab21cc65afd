// Error objects, stack traces, `throw` and `try`.
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/StackTraceText.h"
#include "runtime/objects/StringObject.h"

namespace vesk {

std::string Interpreter::formatStackTrace(const std::vector<StackFrame>& frames) {
    return traceText(frames.data(), frames.data() + frames.size());
}

std::string Interpreter::formatStackTrace(const StackFrame* first, const StackFrame* last) {
    return traceText(first, last);
}

// The frames are kept and the text written only when something reads it: most error objects
// are caught and dropped without their "stack" ever being read.
Value Interpreter::currentTrace() {
    if (callStack.empty()) return errorObjects.emptyText();
    return Value(collector.allocateTrace(callStack.begin(), callStack.end()));
}

Value Interpreter::createError(const std::string& message, const std::string& name) {
    static const Name defaultName("Error");
    // The usual name is taken as interned: natives make errors by that name often.
    Name errorName = name.empty() || name == defaultName.str() ? defaultName : Name(name);
    return errorObjects.make(Value(collector.allocateCopy(message)), errorName);
}

void Interpreter::throwError(const std::string& message, const std::string& name) {
    Value error = createError(message, name);
    throw VeskException(hold(error), callStack.capture());
}

void Interpreter::raiseThrow(const VeskException& exception) {
    thrown = exception.value;
    thrownTrace = exception.stackTrace;
    thrownOver = ControlSignal::None;
    controlSignal = ControlSignal::Throw;
}

void Interpreter::throwPendingException() {
    Held held = hold(thrown); // the value stays a root until the exception is gone
    thrown = Value();
    throw VeskException(std::move(held), std::move(thrownTrace));
}

void Interpreter::visit(ThrowStmt& node) {
    Value value = node.value && controlSignal == ControlSignal::None ? evaluate(node.value) : Value();
    if (controlSignal == ControlSignal::Throw) return; // the value threw first
    TempRoots roots(*this);
    roots.push(value);
    static const Name errorName("Error");
    if (value.tag == ValueType::String) value = roots.push(createError(value, errorName));
    if (auto* instance = value.as<ClassInstanceObject>()) {
        const Name stack = CommonNames::get().stack;
        const Value* existing = instance->findField(stack);
        // A trace held there is asked whether it is empty without writing its text.
        bool empty = !existing || (existing->tag == ValueType::String && existing->object
                                       ? static_cast<const StringObject*>(existing->object)->empty()
                                       : existing->toString().empty());
        if (empty) {
            if (!existing && instance->fields.held().size() == instance->fields.room())
                if (const ClassDef* cls = classOf(instance)) cls->thrown = true;
            instance->setField(stack, currentTrace());
        }
    }
    // A halted run has nothing left to stop it on the way: the native form ends it as before.
    if (controlSignal == ControlSignal::Halt) throw VeskException(hold(value), callStack.capture());
    raiseThrow(value);
}

namespace {

// The exception a try statement holds while its finally block runs: the value (rooted by the
// statement) and its frames, taken over from the evaluation state or a VeskException.
struct PendingException {
    bool present = false;
    Value value;
    CapturedStack trace;
};

} // namespace

void Interpreter::visit(TryCatchStmt& node) {
    Environment* scope = currentEnv;
    size_t mark = tempRoots.size();
    PendingException pending;
    // A script exception arrives as the Throw signal, or as a VeskException from native code;
    // either way it is caught here with the signal it travelled over (a finally block's return,
    // break or continue) pending again, as if nothing had left.
    // A catch clause drops the frames (so the call stack may take their storage over for the
    // next throw); a rethrow needs them.
    auto catchSignal = [&](PendingException& into, bool keepTrace) {
        into.present = true;
        into.value = thrown;
        thrown = Value();
        if (keepTrace) into.trace = std::move(thrownTrace);
        thrownTrace.clear();
        controlSignal = thrownOver;
        thrownOver = ControlSignal::None;
    };
    auto catchNative = [&](PendingException& into, const VeskException& caught, bool keepTrace) {
        into.present = true;
        into.value = caught.value;
        if (keepTrace) into.trace = caught.stackTrace;
    };
    try {
        execute(node.tryBlock);
    } catch (const VeskException& caught) {
        currentEnv = scope;
        truncateRoots(mark);
        catchNative(pending, caught, !node.catchBlock);
        tempRoots.push_back(pending.value);
    }
    if (controlSignal == ControlSignal::Throw) {
        currentEnv = scope;
        truncateRoots(mark);
        catchSignal(pending, !node.catchBlock);
        tempRoots.push_back(pending.value);
    }
    if (pending.present && node.catchBlock) {
        Name variable = nodeCache<NameCache>(node, [&] {
            return std::make_unique<NameCache>(Name(node.catchVariable.empty() ? std::string("error") : node.catchVariable));
        }).name;
        Value value = pending.value;
        pending.present = false;
        if (!fitsAsIs(value, node.catchCheck)) [[unlikely]]
            value = admit(value, node.catchCheck, node.catchBlock->location, "catch variable", variable.str());
        tempRoots.push_back(value);
        Environment* catchScope = acquireEnvironment(scope);
        currentEnv = catchScope;
        catchScope->define(variable, value);
        truncateRoots(mark);
        try {
            execute(node.catchBlock);
        } catch (const VeskException& again) {
            truncateRoots(mark);
            catchNative(pending, again, true);
            tempRoots.push_back(pending.value);
        }
        if (controlSignal == ControlSignal::Throw) {
            truncateRoots(mark);
            catchSignal(pending, true);
            tempRoots.push_back(pending.value);
        }
        releaseEnvironment(catchScope);
        currentEnv = scope;
    }
    if (node.finallyBlock && controlSignal != ControlSignal::Halt) {
        ControlSignal savedSignal = controlSignal;
        Value savedReturn = returnValue;
        tempRoots.push_back(savedReturn);
        controlSignal = ControlSignal::None;
        returnValue = Value();
        execute(node.finallyBlock);
        if (controlSignal == ControlSignal::Throw) { // leaves at once; the pending one is dropped
            truncateRoots(mark);
            return;
        }
        if (controlSignal == ControlSignal::None) {
            controlSignal = savedSignal;
            returnValue = savedReturn;
        }
    }
    truncateRoots(mark);
    if (!pending.present) return;
    if (controlSignal == ControlSignal::Halt) throw VeskException(hold(pending.value), std::move(pending.trace));
    // Rethrown as it was, over whatever signal is pending now (a return of the finally block).
    thrown = pending.value;
    thrownTrace = std::move(pending.trace);
    thrownOver = controlSignal;
    controlSignal = ControlSignal::Throw;
}

} // namespace vesk
