#pragma once

namespace vesk {

class Interpreter;

// Binds the global `database`: open(path) and memory(), each giving a "Database" object.
void initDatabaseModule(Interpreter& interp);

} // namespace vesk
