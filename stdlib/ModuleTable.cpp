// The built-in modules: one row each, the name a `use` gives, the builder of its script object
// and the checker's declarations. Adding a module is its folder under stdlib/ and a row here.
#include "stdlib/ModuleTable.h"

#include "checker/signatures/ConcurrencyDeclarations.h"
#include "checker/signatures/DataDeclarations.h"
#include "checker/signatures/MathDeclarations.h"
#include "checker/signatures/NumericDeclarations.h"
#include "checker/signatures/NetDeclarations.h"
#include "checker/signatures/SystemDeclarations.h"
#include "checker/signatures/TextDeclarations.h"
#include "checker/signatures/VeUIDeclarations.h"
#include "checker/signatures/WebDeclarations.h"
#include "frontend/modules/BuiltinModules.h"
#include "runtime/async/ThreadModule.h"
#include "stdlib/data/bindings/CsvModule.h"
#include "stdlib/data/bindings/DataFrameModule.h"
#include "stdlib/data/bindings/DatabaseModule.h"
#include "stdlib/net/bindings/NetBindings.h"
#include "stdlib/numeric/MathModule.h"
#include "stdlib/numeric/bindings/NumericModules.h"
#include "stdlib/system/GCModule.h"
#include "stdlib/system/bindings/DateTimeModule.h"
#include "stdlib/system/bindings/FileSystemModule.h"
#include "stdlib/system/bindings/OSModule.h"
#include "stdlib/system/bindings/ProcessModule.h"
#include "stdlib/system/bindings/TimeModule.h"
#include "stdlib/text/bindings/TextModules.h"
#include "stdlib/veui/bindings/VeUIModule.h"

namespace vesk {

namespace {

// Rows hold only the addresses of functions, so making the table builds no module. The first field
// is the name scripts write, so renaming a row breaks the scripts that use it. A row that stops
// after three fields leaves the fourth at its default; math is the only one to set it. The builder
// is null in the last two rows, so code that calls a builder has to test it first. Those rows also
// share one declaring function, so a change to declareWebModule reaches both spellings.
const BuiltinModule STANDARD_MODULES[] = {
    {"math", &initMathModule, &declareMathModule, true},
    {"veui", &initVeUIModule, &declareVeUIModule},
    {"filesystem", &initFileSystemModule, &declareFileSystemModule},
    {"time", &initTimeModule, &declareTimeModule},
    {"random", &initRandomModule, &declareRandomModule},
    {"gc", &initGCModule, &declareGCModule},
    {"os", &initOSModule, &declareOSModule},
    {"process", &initProcessModule, &declareProcessModule},
    {"url", &initUrlModule, &declareUrlModule},
    {"net", &initNetModule, &declareNetModule},
    {"http", &initHttpModule, &declareHttpModule},
    {"database", &initDatabaseModule, &declareDatabaseModule},
    {"csv", &initCsvModule, &declareCsvModule},
    {"dataframe", &initDataFrameModule, &declareDataFrameModule},
    {"tensor", &initTensorModule, &declareTensorModule},
    {"statistics", &initStatisticsModule, &declareStatisticsModule},
    {"algebra", &initAlgebraModule, &declareAlgebraModule},
    {"vector", &initVectorModule, &declareVectorModule},
    {"crypto", &initCryptoModule, &declareCryptoModule},
    {"regex", &initRegexModule, &declareRegexModule},
    {"datetime", &initDateTimeModule, &declareDateTimeModule},
    {"encoding", &initEncodingModule, &declareEncodingModule},
    {"thread", &initThreadModule, &declareThreadModule},
    // Declared for the checker only: web code runs in the browser, not in the interpreter.
    {"web", nullptr, &declareWebModule},
    {"Web", nullptr, &declareWebModule},
};

} // namespace

// The table is private to this source file, and this call is how its rows get out. No count or end
// marker goes with them: the length is part of the array's type, so a new row needs no change
// here. The array has static storage, so its rows stay valid after this function returns.
void installStandardLibrary() { installBuiltinModules(STANDARD_MODULES); }

} // namespace vesk
