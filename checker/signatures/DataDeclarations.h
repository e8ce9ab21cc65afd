#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The tabular data modules, declared in the current scope by a `use` of their name.
// database: also the class Database, which scripts may call DatabaseConnection as well.
void declareDatabaseModule(TypeChecker& checker, const SourceLocation& location);
// dataframe: also the class DataFrame.
void declareDataFrameModule(TypeChecker& checker, const SourceLocation& location);
// csv: also the classes CSVReader and CSVWriter.
void declareCsvModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
