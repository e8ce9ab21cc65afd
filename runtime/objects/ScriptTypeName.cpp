#include "runtime/objects/ScriptTypeName.h"

#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {

namespace {

struct TypeNames {
    Name null{"null"}, boolean{"Boolean"}, integer{"int"}, floating{"float"}, string{"string"}, array{"Array"},
        function{"function"}, handle{"VeUIHandle"}, object{"Object"}, unknown{"unknown"};
};

} // namespace

Name scriptTypeNameOf(const Value& v) {
    static const TypeNames names;
    const auto& [null, boolean, integer, floating, string, array, function, handle, object, unknown] = names;
    switch (v.tag) {
    case ValueType::Null: return null;
    case ValueType::Bool: return boolean;
    case ValueType::Int: return integer;
    case ValueType::Float: return floating;
    case ValueType::String: return string;
    case ValueType::Object:
        if (!v.object) return null;
        switch (v.object->kind) {
        case GcKind::Array: return array;
        case GcKind::ClassInstance: return static_cast<ClassInstanceObject*>(v.object)->className;
        case GcKind::Function:
        case GcKind::NativeFunction: return function;
        case GcKind::NativeHolder: return handle;
        default: return object;
        }
    }
    return unknown;
}

std::string scriptTypeName(const Value& v) {
    return scriptTypeNameOf(v).str();
}

} // namespace vesk
