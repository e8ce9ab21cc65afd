/*
 * Declares the call that publishes the gc object for scripts.
 */
#pragma once

namespace vesk {

class Interpreter;

void initGCModule(Interpreter& interpreter);

} // namespace vesk
