// Installs the module table before main, so checkers and interpreters made by tests know the
// built-in modules exactly as the program does.
#include "stdlib/ModuleTable.h"

namespace {

const bool INSTALLED = [] {
    vesk::installStandardLibrary();
    return true;
}();

} // namespace
