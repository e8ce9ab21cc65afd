#pragma once

#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;
namespace stdlib {
class DateTime;
class TimeSpan;
} // namespace stdlib

// Binds the datetime module object globally as "datetime".
void initDateTimeModule(Interpreter& interp);
// The script objects "DateTime" (27 methods) and "TimeSpan" (10 methods) over a copy of the value.
Value makeDateTime(Interpreter& interp, const stdlib::DateTime& value);
Value makeTimeSpan(Interpreter& interp, const stdlib::TimeSpan& value);

} // namespace vesk
