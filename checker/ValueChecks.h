#pragma once

#include "checker/Type.h"
#include "frontend/ast/Expressions.h"
#include "frontend/ast/ValueCheck.h"

namespace vesk {

// The check the evaluator must make of a value of static type `found` (null: not known, as for
// an argument) stored where `declared` is due: none when `found` proves the kind, or when the
// place is of a type whose values the evaluator never reads raw.
ValueCheck valueCheckFor(const TypePtr& declared, const TypePtr& found);

// The same for the value of `value` (typed already): a float a built-in function's declaration
// promises is not proven, since its native may give an int (math.abs(-5) is 5), and neither
// is arithmetic that such a value makes a float.
ValueCheck valueCheckFor(const TypePtr& declared, const Expression* value);

// Makes the built-in calls that a float-typed expression is made of give floats: their natives
// may give an int (math.abs(-1) is 1), which a tuple's float element must not hold.
void convertFloatCalls(Expression* value);

} // namespace vesk
