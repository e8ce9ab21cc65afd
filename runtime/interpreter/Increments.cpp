#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {

Value Interpreter::stepped(TokenType op, Value value, const SourceLocation& location) {
    if (value.isHeap()) [[unlikely]] return heapOperand(op, value, location);
    bool up = op == TokenType::PlusPlus;
    if (value.tag == ValueType::Float) return Value::fromFloat(up ? value.number + 1.0 : value.number - 1.0);
    return Value::fromInt(up ? wrapAdd(value.integer, 1) : wrapSub(value.integer, 1));
}

// The object (and index) are evaluated once; the place is read as an expression reads it, so an
// index out of range or a missing field is reported as a read would be, and nothing is stored.
// A value that a step refuses (a string or object) is left in place.
Value Interpreter::stepPlace(UnaryExpr& node) {
    size_t mark = tempRoots.size();
    Value old, updated;
    if (auto* element = nodeAs<IndexExpr>(node.operand.get())) {
        Value object = evaluate(element->object);
        tempRoots.push_back(object);
        Value index = evaluate(element->index);
        if (controlSignal == ControlSignal::None) old = elementAt(object, index, *element);
        if (controlSignal == ControlSignal::None) {
            updated = stepped(node.op, old, node.location);
            auto* array = object.as<ArrayObject>();
            if (!old.isHeap() && array && index.tag == ValueType::Int && index.integer >= 0 &&
                uint64_t(index.integer) < array->elements.size()) {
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
            if (!old.isHeap() && instance)
                if (Value* field = fieldOf(instance, cache.member, cache.fieldSlot)) {
                    updated = admitField(instance, cache.member, updated, node.location);
                    *field = updated;
                    keepFieldVariable(instance, cache.member, updated);
                }
        }
    }
    truncateRoots(mark);
    if (controlSignal != ControlSignal::None) return Value();
    return node.isPrefix || old.isHeap() ? updated : old;
}

} // namespace vesk
