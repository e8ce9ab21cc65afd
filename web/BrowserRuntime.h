#pragma once

#include <string_view>

namespace vesk {

// The JavaScript library that opens every generated app.js: reactive state, effects, DOM
// construction, conditional and list rendering, the hash router and mount (the global
// `vesk`), plus the `browser` and `API` helpers for user code. Ends with an empty line.
std::string_view browserRuntimeText();

} // namespace vesk
