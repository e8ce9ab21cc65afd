#pragma once

#include "runtime/values/Name.h"

#include <vector>

namespace vesk {

class FunctionDeclStmt;

// Whether a call of `method` may ever change one of its scope's field variables (named
// `fields`) other than alongside the field itself: true when anything in its body, closures
// included, stores into or declares a name of a field, stores into a member of a field's name,
// names a method of its class (a sibling called by name copies the fields into the caller's
// variables), or does what cannot be seen through (`use`, `new`, `await`, interpolation, `match`,
// classes declared inside). When false, the field variables end every call as they began, and
// the write-back has nothing to write.
bool mayStoreFieldVariables(const FunctionDeclStmt& method, const std::vector<Name>& fields,
                            const std::vector<Name>& methodNames);

} // namespace vesk
