#pragma once

#include "runtime/values/Value.h"
#include "stdlib/data/DataFrame.h"

namespace vesk {

class Interpreter;

// Binds the global `dataframe`: create, fromCSV, fromRows, empty.
void initDataFrameModule(Interpreter& interp);

// The script face of a frame: a "DataFrame" object whose 26 methods share the frame.
Value makeDataFrame(Interpreter& interp, stdlib::DataFrame frame);

} // namespace vesk
