// String method calls whose receiver and arguments are read without running anything: the
// receiver found in place (or made by another such call), the method applied with no bound
// method, no argument rooting and no member dispatch. Each site runs a function made for its
// method, chosen when the site is marked.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/TextInPlace.h"
#include "runtime/interpreter/TextMethodBodies.h"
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

// A receiver that is a string method call read in place whose result is a string: the inner
// call of `s.trim().toLower()`.
bool chainedTextCall(const Expression& object) {
    if (object.runtimeShortcut != TextMethodShortcut) return false;
    const auto& callee = *static_cast<const CallExpr&>(object).callee;
    switch (static_cast<const MemberCache&>(*callee.runtimeCache).stringMethod) {
    case StringMethod::Substring:
    case StringMethod::Replace:
    case StringMethod::Trim:
    case StringMethod::Upper:
    case StringMethod::Lower: return true;
    default: return false;
    }
}

} // namespace

template <bool Chained, size_t Count> Value (*Interpreter::textCallFor(StringMethod method))(Interpreter&, CallExpr&) {
    switch (method) {
    case StringMethod::Length: return &Interpreter::textCallAt<StringMethod::Length, Chained, Count>;
    case StringMethod::Contains: return &Interpreter::textCallAt<StringMethod::Contains, Chained, Count>;
    case StringMethod::StartsWith: return &Interpreter::textCallAt<StringMethod::StartsWith, Chained, Count>;
    case StringMethod::EndsWith: return &Interpreter::textCallAt<StringMethod::EndsWith, Chained, Count>;
    case StringMethod::Substring: return &Interpreter::textCallAt<StringMethod::Substring, Chained, Count>;
    case StringMethod::Replace: return &Interpreter::textCallAt<StringMethod::Replace, Chained, Count>;
    case StringMethod::Split: return &Interpreter::textCallAt<StringMethod::Split, Chained, Count>;
    case StringMethod::Trim: return &Interpreter::textCallAt<StringMethod::Trim, Chained, Count>;
    case StringMethod::Upper: return &Interpreter::textCallAt<StringMethod::Upper, Chained, Count>;
    case StringMethod::Lower: return &Interpreter::textCallAt<StringMethod::Lower, Chained, Count>;
    case StringMethod::None: break;
    }
    return nullptr;
}

// The site function for `method` with `count` arguments (0 to 2).
template <bool Chained> Value (*Interpreter::textCallFor(StringMethod method, size_t count))(Interpreter&, CallExpr&) {
    switch (count) {
    case 0: return textCallFor<Chained, 0>(method);
    case 1: return textCallFor<Chained, 1>(method);
    default: return textCallFor<Chained, 2>(method);
    }
}

void Interpreter::considerTextMethod(CallExpr& node, const MemberExpr& member) {
    if (!member.runtimeCache || !member.object || node.arguments.size() > 2) return;
    auto& cache = static_cast<MemberCache&>(*member.runtimeCache);
    if (cache.stringMethod == StringMethod::None) return;
    bool chained = chainedTextCall(*member.object);
    if (!chained && !receiverInPlace(*member.object)) return;
    for (const auto& argument : node.arguments)
        if (!argumentInPlace(argument.get())) return;
    cache.fixedArguments = 0;
    for (size_t i = 0; i < node.arguments.size(); ++i) {
        const Expression& argument = *node.arguments[i];
        cache.namedArguments[i] = nullptr;
        cache.treeArguments[i] = nullptr;
        if (argument.runtimeShortcut == VariableShortcut) {
            cache.namedArguments[i] = static_cast<VariableCache*>(argument.runtimeCache.get());
            continue;
        }
        if (argument.runtimeShortcut == IntOperandsShortcut) {
            cache.treeArguments[i] = static_cast<const IntTreeCache*>(argument.runtimeCache.get());
            continue;
        }
        if (argument.runtimeShortcut == ConstantShortcut) {
            cache.fixedValues[i] = static_cast<const ConstantCache&>(*argument.runtimeCache).value;
        } else if (argument.runtimeShortcut == PlainStringShortcut &&
                   static_cast<const LiteralCache&>(*argument.runtimeCache).run == runId) {
            cache.fixedValues[i] = static_cast<const LiteralCache&>(*argument.runtimeCache).made;
        } else {
            continue;
        }
        cache.fixedArguments |= uint8_t(1u << i);
    }
    cache.fixedRun = runId;
    cache.textCall = chained ? textCallFor<true>(cache.stringMethod, node.arguments.size())
                     : takesOneByte(node) ? &textByteAt
                                          : textCallFor<false>(cache.stringMethod, node.arguments.size());
    node.runtimeShortcut = TextMethodShortcut;
}

bool Interpreter::takesOneByte(const CallExpr& node) {
    const auto* member = nodeAs<MemberExpr>(node.callee.get());
    if (!member || !member->runtimeCache || !member->object || node.arguments.size() != 2 || !node.arguments[0] ||
        !node.arguments[1])
        return false;
    if (static_cast<const MemberCache&>(*member->runtimeCache).stringMethod != StringMethod::Substring) return false;
    const Expression& count = *node.arguments[1];
    if (count.runtimeShortcut != ConstantShortcut) return false;
    const Value& constant = static_cast<const ConstantCache&>(*count.runtimeCache).value;
    return constant.tag == ValueType::Int && constant.integer == 1;
}

template <StringMethod M, bool Chained, size_t Count> Value Interpreter::textCallAt(Interpreter& interp, CallExpr& node) {
    auto& member = static_cast<MemberExpr&>(*node.callee);
    Value text;
    if constexpr (Chained) {
        text = interp.evaluateCall(static_cast<CallExpr&>(*member.object));
        if (text.tag != ValueType::String || !text.object) [[unlikely]]
            return interp.textCallOtherwise(node, text);
        // The inner call's string is held by nothing else while this one makes its result.
        interp.tempRoots.push_back(text);
    } else if (!interp.textInPlace(*member.object, text)) [[unlikely]] {
        interp.visit(node);
        return interp.lastValue;
    }
    // The receiver stays where it was found and the arguments where they are read, so a result
    // made here frees none of them.
    Value args[2];
    const auto& cache = static_cast<const MemberCache&>(*member.runtimeCache);
    unsigned fixed = cache.fixedRun == interp.runId ? cache.fixedArguments : 0;
    // Each argument a constant, a plain literal, a name or an int tree that only reads: a name
    // found where its address says is read there, a tree run by its function; anything else
    // (a literal of an earlier run, a name found by a search) is evaluated, which reads the same.
    constexpr size_t count = Count;
    // Written out per argument: a loop keeps its counter in memory beside `args`.
    auto read = [&](size_t i) __attribute__((always_inline)) -> Value {
        if (fixed & (1u << i)) return cache.fixedValues[i];
        if (const IntTreeCache* tree = cache.treeArguments[i]) return tree->eval(interp, *tree);
        const Value* named = cache.namedArguments[i] ? interp.resolveInPlace(*cache.namedArguments[i]) : nullptr;
        return named ? *named : interp.evaluate(node.arguments[i]);
    };
    if constexpr (Count > 0) args[0] = read(0);
    if constexpr (Count > 1) args[1] = read(1);
    Value result;
    // The method runs here as its bound native would: a standard exception (a failed
    // allocation) names this call, as it does leaving the native's frame.
    try {
        if constexpr (M == StringMethod::Substring) {
            // One byte of a longer text (a scanner's `s.substring(i, 1)`): its kept string once met.
            if (count == 2 && args[0].tag == ValueType::Int && args[1].tag == ValueType::Int && args[1].integer == 1) {
                std::string_view s = textOf(text);
                if (uint64_t(args[0].integer) < s.size() && s.size() > 1)
                    if (StringObject* known = interp.byteStrings[uint8_t(s[size_t(args[0].integer)])]) result = Value(known);
            }
            if (result.tag == ValueType::Null) result = interp.applyTextMethod<M>(text, ValueSpan(args, count));
        } else {
            result = interp.applyTextMethod<M>(text, ValueSpan(args, count));
        }
    } catch (...) {
        if constexpr (Chained) interp.tempRoots.pop_back();
        rethrowAt(node.location);
    }
    if constexpr (Chained) interp.tempRoots.pop_back();
    if (!fitsAsIs(result, node.resultCheck)) [[unlikely]]
        result = interp.admit(result, node.resultCheck, node.location, "channel element");
    return result;
}

Value Interpreter::textByteAt(Interpreter& interp, CallExpr& node) {
    Value result;
    if (interp.byteValue(node, result)) [[likely]] return result;
    return textCallAt<StringMethod::Substring, false, 2>(interp, node);
}

// A chained call whose inner call gave no string: the member call on the value it gave, as the
// full path makes it, without evaluating the inner call again.
[[gnu::noinline]] Value Interpreter::textCallOtherwise(CallExpr& node, Value receiver) {
    auto& member = static_cast<MemberExpr&>(*node.callee);
    tempRoots.push_back(receiver);
    Value callee = memberOf(receiver, member);
    tempRoots.pop_back();
    callMemberValue(node, receiver, callee);
    endCallSite(node);
    if (!fitsAsIs(lastValue, node.resultCheck)) [[unlikely]]
        lastValue = admit(lastValue, node.resultCheck, node.location, "channel element");
    return lastValue;
}

} // namespace vesk
