#pragma once

#include <string>

namespace vesk::stdlib {

// Appends `value` in fixed-point notation with exactly four decimals, correctly rounded from
// the double's exact value ("-0.0000" keeps its sign). Infinities print as "inf" and "-inf";
// a NaN prints as "nan", or "-nan" when `signedNan` and its sign bit is set.
void appendFixed4(std::string& out, double value, bool signedNan = false);

} // namespace vesk::stdlib
