/*
 * Gives static types their fallback text, their fallback assignability rule and the functions that
 * create them. The primitives are one shared object per kind, while the make functions build a new
 * object at each call, so two equal array types are different pointers. Subclass headers are
 * included here because those functions construct the subclasses.
 */
#include "checker/Type.h"

#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TupleType.h"

namespace vesk {

std::string Type::toString() const {
    // A given name wins over the kind, so the shared error type prints "<type-error>" and the
    // switch serves only types with an empty name.
    if (!name.empty()) return name;
    switch (kind) {
    case TypeKind::Int: return "int";
    case TypeKind::Float: return "float";
    case TypeKind::String: return "string";
    case TypeKind::Boolean: return "Boolean";
    case TypeKind::Void: return "void";
    case TypeKind::Null: return "null";
    case TypeKind::Any: return "any";
    case TypeKind::Error: return "unknown";
    case TypeKind::Tuple: return "tuple";
    default: return "Type";
    }
}

bool Type::isAssignableTo(const std::shared_ptr<Type>& target) const {
    if (!target) return false;
    if (target->kind == TypeKind::Any) return true;
    // The error type fits in both directions, so a mistake already reported does not cause further
    // mismatches wherever its type is used.
    if (kind == TypeKind::Any || kind == TypeKind::Error || target->kind == TypeKind::Error) return true;
    // Any and error targets were accepted above, so null is refused here for the likes of string
    // or array.
    if (kind == TypeKind::Null) return target->kind == TypeKind::Class || target->kind == TypeKind::Null;
    // No widening takes place: int to float compares two different kinds and gives false.
    return kind == target->kind;
}

// Function-local statics: created once, thread-safely, on first use; never modified.
#define VESK_SHARED_PRIMITIVE(fn, k, text)                                   \
    const std::shared_ptr<Type>& Type::fn() {                                \
        static const std::shared_ptr<Type> instance = std::make_shared<Type>(TypeKind::k, text); \
        return instance;                                                     \
    }

VESK_SHARED_PRIMITIVE(Int, Int, "int")
VESK_SHARED_PRIMITIVE(Float, Float, "float")
VESK_SHARED_PRIMITIVE(String, String, "string")
VESK_SHARED_PRIMITIVE(Boolean, Boolean, "Boolean")
VESK_SHARED_PRIMITIVE(Void, Void, "void")
VESK_SHARED_PRIMITIVE(Null, Null, "null")
VESK_SHARED_PRIMITIVE(Any, Any, "any")
VESK_SHARED_PRIMITIVE(Error, Error, "<type-error>")

#undef VESK_SHARED_PRIMITIVE

std::shared_ptr<Type> Type::makeClass(const std::string& name) { return std::make_shared<ClassType>(name); }

std::shared_ptr<Type> Type::makeArray(std::shared_ptr<Type> element) {
    return std::make_shared<ArrayType>(std::move(element));
}

std::shared_ptr<Type> Type::makeFunction(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params) {
    return std::make_shared<FunctionType>(std::move(returnType), std::move(params));
}

std::shared_ptr<Type> Type::makeTuple(std::vector<std::shared_ptr<Type>> elements) {
    return std::make_shared<TupleType>(std::move(elements));
}

} // namespace vesk
