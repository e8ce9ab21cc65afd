#pragma once

namespace vesk {

class Interpreter;

// The thread module and the global `Channel`; the first use sets up turn taking between threads.
void initThreadModule(Interpreter& interpreter);

} // namespace vesk
