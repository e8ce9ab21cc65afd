/*
 * Declares one version test, an operator paired with a version; a default-constructed one accepts
 * every version.
 */
#pragma once

#include "vsm/model/Version.h"

#include <cstdint>
#include <string>

namespace vsm {

enum class ComparatorOp : int32_t { Exact = 0, Greater, GreaterEqual, Less, LessEqual, Caret, Tilde, Any };

struct Comparator {
    ComparatorOp op = ComparatorOp::Any;
    Version version;

    bool matches(const Version& v) const;
    std::string toString() const;
};

}  // namespace vsm
