#pragma once

namespace vesk {

// Installs the standard library's table of built-in modules; the program calls it once at
// start-up, before any checker or interpreter exists.
void installStandardLibrary();

} // namespace vesk
