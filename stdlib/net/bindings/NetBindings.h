#pragma once

namespace vesk {

class Interpreter;

// The script modules of the networking library: each builds a new module object and binds it
// globally under its name.
void initNetModule(Interpreter& interp);
void initHttpModule(Interpreter& interp);
void initUrlModule(Interpreter& interp);

} // namespace vesk
