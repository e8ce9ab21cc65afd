/*
 * Recognises the names of built-in modules and passes each module that has typed declarations to
 * the function that declares it.
 */
#include "checker/signatures/BuiltinModules.h"

#include <array>

#include "checker/signatures/ConcurrencyDeclarations.h"
#include "checker/signatures/MathDeclarations.h"
#include "checker/signatures/TextDeclarations.h"

namespace vesk {

namespace {

// The size must equal the number of names: a larger one would leave empty entries that match an
// empty name, and a smaller one does not compile.
constexpr std::array<std::string_view, 25> BuiltinNames = {
    "math",     "veui",      "encoding",   "crypto", "regex",  "web",    "Web",    "filesystem", "thread",
    "time",     "datetime",  "random",     "gc",     "os",     "process", "url",   "net",        "http",
    "database", "dataframe", "csv",        "statistics", "tensor", "algebra", "vector",
};

} // namespace

bool isBuiltinModuleName(std::string_view name) {
    for (auto builtin : BuiltinNames)
        if (builtin == name) return true;
    return false;
}

void declareBuiltinModule(TypeChecker& checker, std::string_view name, const SourceLocation& location) {
    // This chain is separate from the name list, so a new typed module needs an entry in both.
    if (name == "math") declareMathModule(checker, location);
    else if (name == "thread") declareThreadModule(checker, location);
    else if (name == "gc") declareGCModule(checker, location);
    else if (name == "encoding") declareEncodingModule(checker, location);
    else if (name == "crypto") declareCryptoModule(checker, location);
    else if (name == "regex") declareRegexModule(checker, location);
}

} // namespace vesk
