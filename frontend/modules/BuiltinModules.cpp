/*
 * Holds a view of the installed module table, not a copy, and searches it linearly by name; until
 * a table is installed, lookups return null.
 */
#include "frontend/modules/BuiltinModules.h"

namespace vesk {

namespace {

std::span<const BuiltinModule> installed;

} // namespace

void installBuiltinModules(std::span<const BuiltinModule> table) { installed = table; }

const BuiltinModule* findBuiltinModule(std::string_view name) {
    for (const BuiltinModule& module : installed)
        if (module.name == name) return &module;
    return nullptr;
}

std::span<const BuiltinModule> builtinModules() { return installed; }

} // namespace vesk
