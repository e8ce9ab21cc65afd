#pragma once

#include "checker/Type.h"
#include "frontend/ast/ValueCheck.h"

namespace vesk {

// The check the evaluator must make of a value of static type `found` (null: not known, as for
// an argument) stored where `declared` is due: none when `found` proves the kind, or when the
// place is of a type whose values the evaluator never reads raw.
ValueCheck valueCheckFor(const TypePtr& declared, const TypePtr& found);

} // namespace vesk
