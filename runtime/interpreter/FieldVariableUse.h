#pragma once

#include "runtime/values/Name.h"

#include <cstdint>
#include <vector>

namespace vesk {

class FunctionDeclStmt;

// What a method's body, closures and inner functions included, may do to the names of its
// call's scope, as far as its text tells.
struct FieldVariableUse {
    // Stores into or declares a name of a field, or stores into a member of a field's name: a
    // field variable may end the call other than as it began. When false, the write-back has
    // nothing to write.
    bool storesFields = false;
    // Which of the fields (bit i: the i-th of those given, the first 64) it may store into so;
    // every bit when it cannot tell. A sibling method called by name leaves every field
    // variable as the instance holds it and the call's entry values with it, so it changes no
    // field variable against its entry value: it stores none.
    uint64_t storedFields = 0;
    // Names a method of the class: a sibling method may be bound in the scope. When false, the
    // scope never binds one.
    bool namesMethods = false;
};

// Anything that cannot be seen through (`use`, `new`, `await`, interpolation, classes
// declared inside) counts as both.
FieldVariableUse fieldVariableUse(const FunctionDeclStmt& method, const std::vector<Name>& fields,
                                  const std::vector<Name>& methodNames);

} // namespace vesk
