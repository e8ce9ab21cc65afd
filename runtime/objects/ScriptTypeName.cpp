/*
 * Names a value's type for scripts and messages. The tag decides first; a value tagged Object is
 * named by its object's kind, or by its class when it is an instance. TypeNameTest runs the same
 * tag and kind lookups up front, so its masks follow changes made to them.
 */
#include "runtime/objects/ScriptTypeName.h"

#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/TupleObject.h"

namespace vesk {

namespace {

struct TypeNames {
    Name null{"null"}, boolean{"Boolean"}, integer{"int"}, floating{"float"}, string{"string"}, array{"Array"},
        function{"function"}, handle{"VeUIHandle"}, object{"Object"}, unknown{"unknown"};
};

const TypeNames& typeNames() {
    static const TypeNames names;
    return names;
}

// The name of a value of `tag` other than Object.
Name tagName(ValueType tag) {
    // The bindings go by position, so their order must stay that of the members in TypeNames.
    const auto& [null, boolean, integer, floating, string, array, function, handle, object, unknown] = typeNames();
    switch (tag) {
    case ValueType::Null: return null;
    case ValueType::Bool: return boolean;
    case ValueType::Int: return integer;
    case ValueType::Float: return floating;
    case ValueType::String: return string;
    default: return unknown;
    }
}

// The name of an object of `kind` other than an instance (which is named by its class).
Name kindName(GcKind kind) {
    const auto& names = typeNames();
    switch (kind) {
    case GcKind::Array: return names.array;
    case GcKind::Function:
    case GcKind::NativeFunction: return names.function;
    case GcKind::NativeHolder: return names.handle;
    default: return names.object;
    }
}

} // namespace

Name scriptTypeNameOf(const Value& v) {
    if (v.tag != ValueType::Object) return tagName(v.tag);
    if (!v.object) return typeNames().null;
    if (v.object->kind == GcKind::ClassInstance) return static_cast<ClassInstanceObject*>(v.object)->className;
    return kindName(v.object->kind);
}

std::string scriptTypeName(const Value& v) {
    return scriptTypeNameOf(v).str();
}

std::string messageTypeName(const Value& value) {
    auto* tuple = value.as<TupleObject>();
    if (!tuple) return scriptTypeName(value);
    std::string text = "(";
    // Recursion names nested tuples in full: (1, (2.5, "a")) gives "(int, (float, string))", and
    // an empty tuple gives "()".
    for (size_t i = 0; i < tuple->elements.size(); ++i) text += (i ? ", " : "") + messageTypeName(tuple->elements[i]);
    return text + ")";
}

TypeNameTest::TypeNameTest(std::string_view text) : name(text) {
    for (size_t tag = 0; tag < 8; ++tag)
        if (ValueType(tag) != ValueType::Object && tagName(ValueType(tag)) == name) tagMask |= uint8_t(1u << tag);
    // The bound matches the five low bits that matches() keeps. The text "function" sets two bits,
    // one for Function and one for NativeFunction.
    for (size_t kind = 0; kind < 32; ++kind)
        if (GcKind(kind) != GcKind::ClassInstance && kindName(GcKind(kind)) == name) kindMask |= uint32_t(1u) << kind;
    // An Object tag with a null pointer has no kind to look up, so it gets its own flag.
    nullObject = typeNames().null == name;
}

} // namespace vesk
