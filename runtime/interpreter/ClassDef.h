#pragma once

#include "runtime/values/Name.h"

#include <memory>
#include <vector>

namespace vesk {

class VarDeclStmt;
class FunctionDeclStmt;

// A registered script class: its field and method declarations in declaration order, plus the
// interned names of both, so method calls look nothing up by text.
struct ClassDef {
    Name name;
    std::vector<std::shared_ptr<VarDeclStmt>> fields;
    std::vector<std::shared_ptr<FunctionDeclStmt>> methods;
    std::vector<Name> fieldNames;  // parallel to `fields`
    std::vector<Name> methodNames; // parallel to `methods`

    // The first method of that name, or -1.
    int findMethod(Name method) const {
        for (size_t i = 0; i < methodNames.size(); ++i)
            if (methodNames[i] == method) return int(i);
        return -1;
    }
};

} // namespace vesk
