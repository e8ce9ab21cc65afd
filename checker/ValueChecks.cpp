#include "checker/ValueChecks.h"

#include <vector>

#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TupleType.h"
#include "frontend/ast/CheckedShape.h"

namespace vesk {

namespace {

// Types nested deeper than this (an annotation of hundreds of "[]") are left unchecked
// below that depth rather than walked without bound.
constexpr int MAX_CHECKED_DEPTH = 64;

ValueCheck primitiveCheck(TypeKind kind) {
    switch (kind) {
    case TypeKind::Int: return ValueCheck::Int;
    case TypeKind::Float: return ValueCheck::Float;
    case TypeKind::String: return ValueCheck::String;
    case TypeKind::Boolean: return ValueCheck::Boolean;
    default: return ValueCheck::None;
    }
}

ValueCheck checkFor(const Type& declared, const Type* found, int depth);

// An array's check: one of the primitive array codes where there is one, else a described
// array; none when its elements need no check.
ValueCheck arrayCheck(const ArrayType& declared, int depth) {
    ValueCheck element = declared.element ? checkFor(*declared.element, nullptr, depth + 1) : ValueCheck::None;
    switch (element) {
    case ValueCheck::None: return ValueCheck::None;
    case ValueCheck::Int: return ValueCheck::IntArray;
    case ValueCheck::Float: return ValueCheck::FloatArray;
    case ValueCheck::String: return ValueCheck::StringArray;
    case ValueCheck::Boolean: return ValueCheck::BooleanArray;
    case ValueCheck::IntArray: return ValueCheck::IntArrayArray;
    case ValueCheck::FloatArray: return ValueCheck::FloatArrayArray;
    case ValueCheck::StringArray: return ValueCheck::StringArrayArray;
    case ValueCheck::BooleanArray: return ValueCheck::BooleanArrayArray;
    default: return describedCheck({CheckedShape::Kind::Array, declared.toString(), {element}});
    }
}

ValueCheck checkFor(const Type& declared, const Type* found, int depth) {
    if (depth > MAX_CHECKED_DEPTH) return ValueCheck::None;
    switch (declared.kind) {
    case TypeKind::Array:
        // The elements of an array are read raw by the operations typed for them. Checked even
        // where the found type matches: the array takes on its element kind the first time it
        // is held by such a place, so that writes through an `any` alias are checked too (a
        // second check of an array that has its kind costs one comparison).
        if (found && found->kind != TypeKind::Any && found->kind != TypeKind::Array) return ValueCheck::None;
        return arrayCheck(static_cast<const ArrayType&>(declared), depth);
    case TypeKind::Class: {
        // A script class's instances are read by the field types it declares; built-in
        // classes and modules are reached through their members, which check for themselves.
        if (!static_cast<const ClassType&>(declared).declaredByProgram) return ValueCheck::None;
        if (found && found->kind == TypeKind::Class && found->name == declared.name) return ValueCheck::None;
        return describedCheck({CheckedShape::Kind::Class, declared.name, {}});
    }
    case TypeKind::Tuple: {
        // A tuple the checker typed is checked only in the elements its type does not prove
        // (an element typed any, an array); from anywhere else, as a whole.
        const auto& elements = static_cast<const TupleType&>(declared).elements;
        const auto* foundTuple = found && found->kind == TypeKind::Tuple ? static_cast<const TupleType*>(found) : nullptr;
        if (foundTuple && foundTuple->elements.size() != elements.size()) foundTuple = nullptr;
        CheckedShape shape{CheckedShape::Kind::Tuple, declared.toString(), {}};
        bool checksAny = !foundTuple;
        for (size_t i = 0; i < elements.size(); ++i) {
            const Type* foundElement = foundTuple ? foundTuple->elements[i].get() : nullptr;
            shape.elements.push_back(elements[i] ? checkFor(*elements[i], foundElement, depth + 1) : ValueCheck::None);
            checksAny = checksAny || shape.elements.back() != ValueCheck::None;
        }
        return checksAny ? describedCheck(shape) : ValueCheck::None;
    }
    default:
        if (found && found->kind == declared.kind) return ValueCheck::None;
        return primitiveCheck(declared.kind);
    }
}

bool typed(const Expression* e, TypeKind kind) { return e && e->staticType && e->staticType->kind == kind; }

// Whether an expression the checker typed float may give an int at run time: a call of a
// built-in function declared to give a float, and arithmetic and negation whose float-typed
// operands may. The left operands of a chain are followed in a loop, not a native frame each.
bool floatMayBeInt(const Expression* e) {
    while (typed(e, TypeKind::Float)) {
        switch (e->nodeKind) {
        case NodeKind::CallExpr: {
            const Expression* callee = static_cast<const CallExpr*>(e)->callee.get();
            return typed(callee, TypeKind::Function) &&
                   !static_cast<const FunctionType&>(*callee->staticType).declaredByScript;
        }
        case NodeKind::UnaryExpr: e = static_cast<const UnaryExpr*>(e)->operand.get(); break;
        case NodeKind::BinaryExpr: {
            const auto* binary = static_cast<const BinaryExpr*>(e);
            switch (binary->op) {
            case TokenType::Plus:
            case TokenType::Minus:
            case TokenType::Star:
            case TokenType::Slash:
            case TokenType::Percent: break;
            default: return false;
            }
            // A float operand for certain makes the result one; an int leaves it to the other.
            const Expression* left = binary->left.get();
            const Expression* right = binary->right.get();
            if (typed(left, TypeKind::Int)) e = right;
            else if (typed(right, TypeKind::Int)) e = left;
            else if (floatMayBeInt(right)) e = left;
            else return false;
            break;
        }
        default: return false;
        }
    }
    return false;
}

} // namespace

void convertFloatCalls(Expression* value) {
    // An explicit stack: operator chains may be longer than the native stack is deep.
    std::vector<Expression*> pending{value};
    while (!pending.empty()) {
        Expression* e = pending.back();
        pending.pop_back();
        if (!typed(e, TypeKind::Float)) continue;
        switch (e->nodeKind) {
        case NodeKind::CallExpr: {
            // Only a member call's result is checked where it is made.
            auto* call = static_cast<CallExpr*>(e);
            if (call->callee && call->callee->nodeKind == NodeKind::MemberExpr && floatMayBeInt(call))
                call->resultCheck = ValueCheck::Float;
            break;
        }
        case NodeKind::UnaryExpr: pending.push_back(static_cast<UnaryExpr*>(e)->operand.get()); break;
        case NodeKind::BinaryExpr: {
            auto* binary = static_cast<BinaryExpr*>(e);
            if (floatMayBeInt(binary)) {
                pending.push_back(binary->left.get());
                pending.push_back(binary->right.get());
            }
            break;
        }
        default: break;
        }
    }
}

ValueCheck valueCheckFor(const TypePtr& declared, const TypePtr& found) {
    return declared ? checkFor(*declared, found.get(), 0) : ValueCheck::None;
}

ValueCheck valueCheckFor(const TypePtr& declared, const Expression* value) {
    if (!declared) return ValueCheck::None;
    const Type* found = value ? value->staticType.get() : nullptr;
    return checkFor(*declared, found && !floatMayBeInt(value) ? found : nullptr, 0);
}

} // namespace vesk
