#pragma once

// String method sites read where their receiver and arguments lie (TextMethodShortcut), for
// the site functions (TextMethodCalls.cpp) and the compiled trees that take one byte of a text.
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/StringObject.h"

namespace vesk {

// The receiver of a string method site read in place (see receiverInPlace): a name, or `a[i]`
// of a named array and a name or constant in range, holding a string. Inline in the site
// functions and the comparisons that read one byte of a text.
[[gnu::always_inline]] inline bool Interpreter::textInPlace(const Expression& object, Value& text) {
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

// `s.substring(i, 1)` at a site read in place with `i` a constant or a name found where its
// address says (see takesOneByte): the byte it picks, as `piece` of the receiver's text, and
// the receiver in `text`. Nothing is run, reported or made; false for anything the call itself
// must decide (a site not marked yet, an index out of range or no int, a receiver that holds
// no string, a result its site's check refuses).
[[gnu::always_inline]] inline bool Interpreter::byteInPlace(CallExpr& node, Value& text, std::string_view& piece) {
    if (node.runtimeShortcut != TextMethodShortcut) return false;
    const auto& member = static_cast<const MemberExpr&>(*node.callee);
    const auto& cache = static_cast<const MemberCache&>(*member.runtimeCache);
    // A chained receiver is made by a call of its own: its site function runs it.
    if (member.object->runtimeShortcut == TextMethodShortcut) return false;
    Value index;
    if (cache.fixedRun == runId && (cache.fixedArguments & 1u)) {
        index = cache.fixedValues[0];
    } else if (cache.namedArguments[0]) {
        const Value* named = resolveInPlace(*cache.namedArguments[0]);
        if (!named) return false;
        index = *named;
    } else {
        return false;
    }
    // The receiver as textInPlace finds it, its names only where their addresses say: no
    // search along the scopes, so this runs no call at all.
    const Expression& object = *member.object;
    const Value* held;
    if (object.runtimeShortcut == VariableShortcut) {
        held = resolveInPlace(*static_cast<VariableCache*>(object.runtimeCache.get()));
    } else {
        const auto& element = static_cast<const IndexExpr&>(object);
        const Value* array = resolveInPlace(*static_cast<VariableCache*>(element.object->runtimeCache.get()));
        const Value* at = element.index->runtimeShortcut == ConstantShortcut
                              ? &static_cast<const ConstantCache*>(element.index->runtimeCache.get())->value
                              : resolveInPlace(*static_cast<VariableCache*>(element.index->runtimeCache.get()));
        auto* elements = array ? array->as<ArrayObject>() : nullptr;
        if (!elements || !at || at->tag != ValueType::Int || uint64_t(at->integer) >= elements->elements.size())
            return false;
        held = &elements->elements[size_t(at->integer)];
    }
    if (!held || held->tag != ValueType::String || !held->object) return false;
    text = *held;
    std::string_view whole = static_cast<const StringObject*>(text.object)->view();
    if (index.tag != ValueType::Int || uint64_t(index.integer) >= whole.size()) return false;
    if (!fitsAsIs(text, node.resultCheck)) return false; // a string, as the result is
    piece = whole.substr(size_t(index.integer), 1);
    return true;
}

// The string `s.substring(i, 1)` gives, as byteInPlace finds it: the receiver when it is that
// one byte, else the byte's kept string once one was made. False when the call must make it.
[[gnu::always_inline]] inline bool Interpreter::byteValue(CallExpr& node, Value& result) {
    Value text;
    std::string_view piece;
    if (!byteInPlace(node, text, piece)) return false;
    if (static_cast<const StringObject*>(text.object)->view().size() == 1) {
        result = text;
        return true;
    }
    StringObject* known = byteStrings[uint8_t(piece[0])];
    if (!known) return false;
    result = Value(known);
    return true;
}

} // namespace vesk
