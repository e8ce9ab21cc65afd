/*
 * Carries out `++` and `--` on array elements and object members. An int element of an array held
 * by a name is stepped directly where it lies; everything else goes through a general route that
 * evaluates the object and index, reads the old value, steps it and stores the result.
 * `controlSignal` is tested between those stages, so a failed evaluation or read skips the stages
 * after it.
 */
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {

// The refusal test must come first, since the lines after it read the payload as a number. A float
// 2.5 steps up to 3.5 and stays a float.
Value Interpreter::stepped(TokenType op, Value value, const SourceLocation& location) {
    if (refusesArithmetic(value)) [[unlikely]] return heapOperand(op, value, location);
    bool up = op == TokenType::PlusPlus;
    if (value.tag == ValueType::Float) return Value::fromFloat(up ? value.number + 1.0 : value.number - 1.0);
    return Value::fromInt(up ? wrapAdd(value.integer, 1) : wrapSub(value.integer, 1));
}

// The object (and index) are evaluated once; the place is read as an expression reads it, so an
// index out of range or a missing field is reported as a read would be, and nothing is stored.
// A value that a step refuses (a string, object or Boolean) is left in place.
ArrayObject* Interpreter::namedArray(const IndexExpr& element) {
    const Expression* object = element.object.get();
    const Expression* index = element.index.get();
    // The shortcut mark tells which type `runtimeCache` holds, so the casts here and in
    // `stepPlace` are valid only after this test.
    if (!object || !index || object->runtimeShortcut != VariableShortcut ||
        (index->runtimeShortcut != VariableShortcut && index->runtimeShortcut != ConstantShortcut))
        return nullptr;
    const Value* held = resolve(*static_cast<VariableCache*>(object->runtimeCache.get()));
    return held ? held->as<ArrayObject>() : nullptr;
}

Value Interpreter::stepPlace(UnaryExpr& node) {
    // `a[i]++` of a named array at a name or a constant, seen before, holding an int in range:
    // stepped where it lies, as below, with nothing evaluated or rooted.
    if (auto* element = nodeAs<IndexExpr>(node.operand.get()); element && fastPaths && controlSignal == ControlSignal::None)
        if (ArrayObject* array = namedArray(*element)) {
            const Expression& at = *element->index;
            const Value* index = at.runtimeShortcut == ConstantShortcut
                                     ? &static_cast<const ConstantCache&>(*at.runtimeCache).value
                                     : resolve(*static_cast<VariableCache*>(at.runtimeCache.get()));
            // The cast turns a negative index into a huge one (-1 becomes 2^64 - 1), so one
            // comparison rejects both ends of the range.
            if (index && index->tag == ValueType::Int && uint64_t(index->integer) < array->elements.size()) {
                Value& place = array->elements[size_t(index->integer)];
                if (place.tag == ValueType::Int) [[likely]] {
                    int64_t old = place.integer;
                    Value updated = Value::fromInt(node.op == TokenType::PlusPlus ? wrapAdd(old, 1) : wrapSub(old, 1));
                    // When the new value does not fit the array's element check, nothing has been
                    // stored yet, and control falls through to the general route, which starts
                    // again from the operands.
                    if (fitsAsIs(updated, array->elementCheck)) [[likely]] {
                        place = updated;
                        return node.isPrefix ? updated : Value::fromInt(old);
                    }
                }
            }
        }
    size_t mark = tempRoots.size();
    Value old, updated;
    if (auto* element = nodeAs<IndexExpr>(node.operand.get())) {
        Value object = evaluate(element->object);
        // Evaluating the index can run other script code, so the object is rooted before it.
        tempRoots.push_back(object);
        Value index = evaluate(element->index);
        if (controlSignal == ControlSignal::None) old = elementAt(object, index, *element);
        if (controlSignal == ControlSignal::None) {
            updated = stepped(node.op, old, node.location);
            auto* array = object.as<ArrayObject>();
            // The store needs its own checks: a refused value stays in place, and only an array
            // with an int index in range has a slot to write.
            if (!refusesArithmetic(old) && array && index.tag == ValueType::Int && index.integer >= 0 &&
                uint64_t(index.integer) < array->elements.size()) {
                // The admitted value replaces `updated`, so a prefix step returns what the array
                // now holds.
                if (!fitsAsIs(updated, array->elementCheck)) [[unlikely]]
                    updated = admitElement(*array, updated, node.location);
                array->elements[size_t(index.integer)] = updated;
            }
        }
    } else {
        auto& member = static_cast<MemberExpr&>(*node.operand);
        Value object = evaluate(member.object);
        tempRoots.push_back(object);
        if (controlSignal == ControlSignal::None) old = readMember(object, member);
        if (controlSignal == ControlSignal::None) {
            updated = stepped(node.op, old, node.location);
            auto* instance = object.as<ClassInstanceObject>();
            MemberCache& cache = memberCacheOf(member);
            if (!refusesArithmetic(old) && instance)
                if (Value* field = fieldOf(instance, cache.member, cache.fieldSlot)) {
                    updated = admitField(instance, cache.member, updated, node.location);
                    *field = updated;
                    // The scope's variable for this field is kept in line with the new value, so
                    // later reads by name agree with the instance.
                    keepFieldVariable(instance, cache.member, updated);
                }
        }
    }
    // Both branches arrive here, with or without an error, so the roots pushed above are dropped
    // on every general path.
    truncateRoots(mark);
    if (controlSignal != ControlSignal::None) return Value();
    // With an old value of 5, `++x.n` gives 6 and `x.n++` gives 5, while the field holds 6 either
    // way.
    return node.isPrefix || refusesArithmetic(old) ? updated : old;
}

} // namespace vesk
