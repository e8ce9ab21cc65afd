#pragma once

#include "runtime/objects/FieldMap.h"
#include "runtime/values/Name.h"

#include <memory>
#include <utility>
#include <vector>

namespace vesk {

class VarDeclStmt;
class FunctionDeclStmt;
class Expression;

// A registered script class: its field and method declarations in declaration order, plus the
// interned names of both, so method calls look nothing up by text.
struct ClassDef {
    Name name;
    // The name of the frame a `new` of the class stands in while its field initializers run.
    Name constructionName;
    std::vector<std::shared_ptr<VarDeclStmt>> fields;
    std::vector<std::shared_ptr<FunctionDeclStmt>> methods;
    std::vector<Name> fieldNames;  // parallel to `fields`
    std::vector<Name> methodNames; // parallel to `methods`
    // The name bits of every method: a method call's scope, which binds its siblings on first
    // lookup, lets lookups of these names past its filter and no others.
    uint64_t methodBits = 0;
    // What `new` gives an instance, in order: each declared field's name and declaration (whose
    // initializer may be null). `distinctFields`: no name is declared twice, so each one is a
    // new field.
    std::vector<std::pair<Name, const VarDeclStmt*>> fieldInits;
    bool distinctFields = true;
    // Once a `new` found every field's initializer absent or a constant number, bool or null that
    // fits its field as it is: the fields every instance starts with, in order, copied in whole
    // by later `new`s with nothing evaluated. Unknown until the first `new` has run them all.
    enum class ConstantFields : uint8_t { Unknown, Yes, No };
    mutable ConstantFields constantFields = ConstantFields::Unknown;
    mutable std::vector<FieldMap::Entry> constantEntries;
    mutable uint64_t constantBits = 0; // the name bits of those fields
    // Set once an instance was thrown and took a "stack" field it had no room for: later
    // instances keep room for that one more field inside.
    mutable bool thrown = false;

    // The first method of that name, or -1.
    int findMethod(Name method) const {
        for (size_t i = 0; i < methodNames.size(); ++i)
            if (methodNames[i] == method) return int(i);
        return -1;
    }
};

} // namespace vesk
