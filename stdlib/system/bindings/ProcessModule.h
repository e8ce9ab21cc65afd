#pragma once

namespace vesk {

class Interpreter;

// Binds the process module object globally as "process".
void initProcessModule(Interpreter& interp);

} // namespace vesk
