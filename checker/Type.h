#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// Kinds of static type. The numbering is fixed: 8 is never used and Null is 9.
enum class TypeKind : int32_t {
    Int = 0,
    Float = 1,
    String = 2,
    Boolean = 3,
    Void = 4,
    Class = 5,
    Function = 6,
    Array = 7,
    Null = 9,
    Any = 10,
    Error = 11,
    Tuple = 12,
};

// A static type. Plain `Type` objects exist only as the eight shared primitives;
// classes, functions, arrays and tuples are the subclasses. Types are immutable once
// built (class member tables are filled while their declaration is processed) and are
// always held by shared pointers; they are compared by kind, structure and class name,
// never by identity.
class Type {
public:
    TypeKind kind;
    std::string name;

    Type(TypeKind kind, std::string name) : kind(kind), name(std::move(name)) {}
    virtual ~Type() = default;

    virtual std::string toString() const;
    virtual bool isAssignableTo(const std::shared_ptr<Type>& target) const;

    bool is(TypeKind k) const { return kind == k; }

    // Process-wide shared primitives.
    static const std::shared_ptr<Type>& Int();
    static const std::shared_ptr<Type>& Float();
    static const std::shared_ptr<Type>& String();
    static const std::shared_ptr<Type>& Boolean();
    static const std::shared_ptr<Type>& Void();
    static const std::shared_ptr<Type>& Null();
    static const std::shared_ptr<Type>& Any();
    static const std::shared_ptr<Type>& Error();

    static std::shared_ptr<Type> makeClass(const std::string& name);
    static std::shared_ptr<Type> makeArray(std::shared_ptr<Type> element);
    static std::shared_ptr<Type> makeFunction(std::shared_ptr<Type> returnType,
                                              std::vector<std::shared_ptr<Type>> params);
    static std::shared_ptr<Type> makeTuple(std::vector<std::shared_ptr<Type>> elements);
};

using TypePtr = std::shared_ptr<Type>;

} // namespace vesk
