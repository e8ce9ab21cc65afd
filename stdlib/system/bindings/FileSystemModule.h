#pragma once

namespace vesk {

class Interpreter;

// Binds the filesystem module object globally as "filesystem".
void initFileSystemModule(Interpreter& interp);

} // namespace vesk
