#pragma once

namespace vesk {

class Interpreter;

// Builders of the numeric library's modules: each makes a fresh module object and binds it
// globally under the module's name. Building vector binds algebra first.
void initRandomModule(Interpreter& interp);
void initVectorModule(Interpreter& interp);
void initAlgebraModule(Interpreter& interp);
void initStatisticsModule(Interpreter& interp);
void initTensorModule(Interpreter& interp);

} // namespace vesk
