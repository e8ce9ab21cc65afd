#pragma once

namespace vesk {

class Interpreter;

// The math module, present in every interpreter from the start.
void initMathModule(Interpreter& interpreter);

} // namespace vesk
