#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// The name of a value's type as scripts see it (`typeof`, type errors at run time).
std::string scriptTypeName(const Value& value);
// The same name, interned: a caller can keep one string per name.
Name scriptTypeNameOf(const Value& value);
// The type of a value as messages name it: a tuple by the types of its elements, "(int, string)".
std::string messageTypeName(const Value& value);

// Whether a value's type name is a given text, told from the value's tag and kind with no
// string made: each tag and object kind is named by a fixed text, looked up once here, and an
// instance by its class name, which is interned like the text.
class TypeNameTest {
public:
    explicit TypeNameTest(std::string_view text);
    bool matches(const Value& v) const {
        if (v.tag != ValueType::Object) return (tagMask >> (uint8_t(v.tag) & 7)) & 1;
        if (!v.object) return nullObject;
        GcKind kind = v.object->kind;
        if (kind == GcKind::ClassInstance) return static_cast<const ClassInstanceObject*>(v.object)->className == name;
        return (kindMask >> (uint8_t(kind) & 31)) & 1;
    }

private:
    Name name;
    uint8_t tagMask = 0;
    uint32_t kindMask = 0;
    bool nullObject = false;
};

} // namespace vesk
