#pragma once

namespace vesk {

class Interpreter;

// Binds the os module object globally as "os".
void initOSModule(Interpreter& interp);

} // namespace vesk
