#pragma once

namespace vesk {

class Interpreter;

// Binds the global `csv`: parse, stringify, read, write, parseObjects, reader, writer.
void initCsvModule(Interpreter& interp);

} // namespace vesk
