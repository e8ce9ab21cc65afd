#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The toolkit's classes (Application, Window, the widgets and layouts, MessageBoxResult) and
// the module object veui with its field fileDialog.
void declareVeUIModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
