#include "runtime/objects/ScriptTypeName.h"

#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {

std::string scriptTypeName(const Value& v) {
    switch (v.tag) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "Boolean";
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::String: return "string";
    case ValueType::Object:
        if (!v.object) return "null";
        switch (v.object->kind) {
        case GcKind::Array: return "Array";
        case GcKind::ClassInstance: return static_cast<ClassInstanceObject*>(v.object)->className.str();
        case GcKind::Function:
        case GcKind::NativeFunction: return "function";
        case GcKind::NativeHolder: return "VeUIHandle";
        default: return "Object";
        }
    }
    return "unknown";
}

} // namespace vesk
