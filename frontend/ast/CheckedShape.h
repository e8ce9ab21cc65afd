#pragma once

#include "frontend/ast/ValueCheck.h"

#include <string>
#include <vector>

namespace vesk {

// The shape a described check asks for (see ValueCheck): an instance of one script class, a
// tuple whose elements pass their checks, or an array whose elements pass one check. Shapes
// are interned for the process and never freed, so a check stays one 16-bit code wherever it
// is stored.
struct CheckedShape {
    enum class Kind : uint8_t { Class, Tuple, Array };
    Kind kind = Kind::Class;
    std::string name;                 // the type as the program writes it, for messages
    std::vector<ValueCheck> elements; // a tuple's element checks (None: unchecked); an array's one
};

// The check for `shape`, the same code for an equal shape; None when the table is full (the
// place is then left unchecked, as before such checks existed).
ValueCheck describedCheck(const CheckedShape& shape);

// The shape of a described check.
const CheckedShape& shapeOf(ValueCheck check);

} // namespace vesk
