#pragma once

namespace vesk {

class Interpreter;

// Binds the time module object globally as "time".
void initTimeModule(Interpreter& interp);

} // namespace vesk
