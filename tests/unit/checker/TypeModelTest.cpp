/*
 * Checks the type objects on their own, without running a checker: which type may be assigned to
 * which, how types print, how many arguments a function type takes and what class types do with a
 * repeated name. The helpers arr, tup and fn build composite types through the Type factories so
 * that table rows stay short. The printed forms matter beyond these tests, because the module
 * declaration tests compare signatures as text.
 */
#include <gtest/gtest.h>

#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/Type.h"

namespace vesk {
namespace {

TypePtr arr(TypePtr e) { return Type::makeArray(std::move(e)); }
TypePtr tup(std::vector<TypePtr> e) { return Type::makeTuple(std::move(e)); }
// Takes the result first and the parameters second, the reverse of the printed order:
// fn(Type::Void(), {Type::Int()}) prints as function(int): void.
TypePtr fn(TypePtr r, std::vector<TypePtr> p) { return Type::makeFunction(std::move(r), std::move(p)); }

// One question of the form source->isAssignableTo(target). The label names the two in that order,
// and swapping them asks a different question.
struct AssignCase {
    const char* what;
    TypePtr source;
    TypePtr target;
    bool assignable;
};

// Int and float are rejected in both directions, although binary operators mix them. Any passes
// both ways for array elements, and tuples are compared position by position. Function parameters
// are stricter than results: a result of int fits any, but a parameter of int does not. The error
// type as a target accepts an int, yet refuses an array or a class.
TEST(TypeModel, Assignability) {
    auto point = Type::makeClass("Point");
    // A separate object with the same name as point. The row "Point to Point" therefore shows that
    // classes match by name and not by identity.
    auto otherPoint = Type::makeClass("Point");
    auto shape = Type::makeClass("Shape");
    const std::vector<AssignCase> cases = {
        {"int to float", Type::Int(), Type::Float(), false},
        {"float to int", Type::Float(), Type::Int(), false},
        {"int to any", Type::Int(), Type::Any(), true},
        {"int to error", Type::Int(), Type::Error(), true},
        {"error to int", Type::Error(), Type::Int(), true},
        {"null to class", Type::Null(), point, true},
        {"null to null", Type::Null(), Type::Null(), true},
        {"null to string", Type::Null(), Type::String(), false},
        {"null to array", Type::Null(), arr(Type::Int()), false},
        {"any to array", Type::Any(), arr(Type::Int()), true},
        {"any to tuple", Type::Any(), tup({Type::Int()}), true},
        {"any to function", Type::Any(), fn(Type::Void(), {}), true},
        {"any to class", Type::Any(), point, true},
        {"int[] to any[]", arr(Type::Int()), arr(Type::Any()), true},
        {"any[] to int[]", arr(Type::Any()), arr(Type::Int()), true},
        {"int[] to error", arr(Type::Int()), Type::Error(), false},
        {"int[] to string[]", arr(Type::Int()), arr(Type::String()), false},
        {"(int, string) to itself", tup({Type::Int(), Type::String()}), tup({Type::Int(), Type::String()}), true},
        {"(int, string) to (any, any)", tup({Type::Int(), Type::String()}), tup({Type::Any(), Type::Any()}), true},
        {"(int, string) to (int)", tup({Type::Int(), Type::String()}), tup({Type::Int()}), false},
        {"(int, string) to (string, int)", tup({Type::Int(), Type::String()}), tup({Type::String(), Type::Int()}),
         false},
        {"fn():int to fn():any", fn(Type::Int(), {}), fn(Type::Any(), {}), true},
        {"fn(int) to fn(any)", fn(Type::Void(), {Type::Int()}), fn(Type::Void(), {Type::Any()}), false},
        {"two params to one", fn(Type::Void(), {Type::Int(), Type::Int()}), fn(Type::Void(), {Type::Int()}), false},
        {"Point to Point", point, otherPoint, true},
        {"Point to Shape", point, shape, false},
        {"class to error", point, Type::Error(), false},
        {"class to int", point, Type::Int(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.source->isAssignableTo(c.target), c.assignable) << c.what;
}

// A null target has to give false and not crash, even for the any and error types, which are
// otherwise the most permissive sources.
TEST(TypeModel, NullTargetIsNeverAssignable) {
    for (const auto& source : {Type::Int(), Type::Any(), Type::Error(), arr(Type::Int()), tup({}),
                               fn(Type::Void(), {}), Type::makeClass("C")})
        EXPECT_FALSE(source->isAssignableTo(nullptr)) << source->toString();
}

// The array suffix follows the whole element, so nesting reads from left to right and a tuple
// keeps its own parentheses in front of the brackets.
TEST(TypeModel, Printing) {
    EXPECT_EQ(arr(arr(Type::Int()))->toString(), "int[][]");
    EXPECT_EQ(arr(tup({Type::Int(), Type::String()}))->toString(), "(int, string)[]");
    EXPECT_EQ(tup({})->toString(), "()");
    EXPECT_EQ(fn(Type::Void(), {})->toString(), "function(): void");
    EXPECT_EQ(fn(Type::Boolean(), {Type::Int(), Type::String()})->toString(), "function(int, string): Boolean");
    EXPECT_EQ(Type::Error()->toString(), "<type-error>");
    EXPECT_EQ(Type::makeClass("Point")->toString(), "Point");
    EXPECT_EQ(Type::makeClass("")->toString(), "Type");
    EXPECT_EQ(Type::Boolean()->toString(), "Boolean");
}

// Optional parameters print with "?" after their type, a repeated one with "..." before it; the
// counts a call may give follow from both.
TEST(TypeModel, OptionalAndRepeatedParameters) {
    const auto& i = Type::Int();
    // The final 1 is the number of arguments a call must give. With three parameters and one
    // required, this type takes 1 to 3.
    auto optional = std::static_pointer_cast<FunctionType>(FunctionType::withOptional(Type::Void(), {i, i, i}, 1));
    auto repeated = std::static_pointer_cast<FunctionType>(FunctionType::repeating(Type::Void(), {i, Type::Any()}, 1));
    // The single parameter is both required and repeated, so the type takes one argument or more
    // but not zero.
    auto once = std::static_pointer_cast<FunctionType>(FunctionType::repeating(Type::Void(), {i}, 1));
    EXPECT_EQ(optional->toString(), "function(int, int?, int?): void");
    EXPECT_EQ(repeated->toString(), "function(int, ...any): void");
    EXPECT_EQ(once->toString(), "function(...int): void");
    // Holds plain pointers, which stay valid because the shared pointers above live until the test
    // ends.
    struct Count {
        const FunctionType* type;
        size_t count;
        bool takes;
    };
    for (const Count& c : {Count{optional.get(), 0, false}, Count{optional.get(), 1, true}, Count{optional.get(), 3, true},
                           Count{optional.get(), 4, false}, Count{repeated.get(), 0, false},
                           Count{repeated.get(), 1, true}, Count{repeated.get(), 9, true}, Count{once.get(), 0, false},
                           Count{once.get(), 1, true}, Count{once.get(), 2, true}})
        EXPECT_EQ(c.type->takes(c.count), c.takes) << c.type->toString() << " with " << c.count;
    // Positions count from 0. Position 5 lies far beyond the two declared parameters and falls to
    // the repeated one, of type any. In the next line position 3 is past the last of three
    // parameters and nothing repeats, so the answer is null.
    EXPECT_EQ(repeated->parameterFor(5)->get(), Type::Any().get());
    EXPECT_EQ(optional->parameterFor(3), nullptr);
    // A function type is assignable only to one that takes the same counts.
    EXPECT_FALSE(optional->isAssignableTo(fn(Type::Void(), {i, i, i})));
    // Both sides take 1 to 3 arguments. The check above fails with the same parameter types,
    // because its target needs all three.
    EXPECT_TRUE(optional->isAssignableTo(FunctionType::withOptional(Type::Void(), {i, i, i}, 1)));
}

// Asking twice gives the same object, which lets primitives be compared by pointer, as the
// parameterFor check does with any. The kind numbers are fixed too: a new kind inserted before
// these would shift them and fail here.
TEST(TypeModel, PrimitivesAreSharedAndNumberedAsFixed) {
    EXPECT_EQ(Type::Int().get(), Type::Int().get());
    EXPECT_EQ(static_cast<int>(Type::Null()->kind), 9);
    EXPECT_EQ(static_cast<int>(Type::Any()->kind), 10);
    EXPECT_EQ(static_cast<int>(Type::Error()->kind), 11);
    EXPECT_EQ(static_cast<int>(tup({})->kind), 12);
}

TEST(TypeModel, ClassMembersReplaceByName) {
    auto type = std::make_shared<ClassType>("C");
    type->addField("x", Type::Int());
    // Adding a field under a name already present replaces its type without an error, so x ends up
    // as float.
    type->addField("x", Type::Float());
    type->addMethod("m", fn(Type::Void(), {}));
    EXPECT_EQ(type->fields.at("x")->kind, TypeKind::Float);
    EXPECT_EQ(type->methods.size(), 1u);
}

} // namespace
} // namespace vesk
