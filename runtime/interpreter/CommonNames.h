/*
 * Keeps one shared, read-only set of ready-made names, so a lookup need not build a Name from text
 * each time.
 */
#pragma once

#include "runtime/values/Name.h"

namespace vesk {

// Names the interpreter itself looks up, interned once.
struct CommonNames {
    static const CommonNames& get() {
        // Built on the first call, exactly once even if several threads arrive together.
        static const CommonNames names;
        return names;
    }
    Name length{"length"}, contains{"contains"}, startsWith{"startsWith"}, endsWith{"endsWith"},
        substring{"substring"}, replace{"replace"}, split{"split"}, trim{"trim"}, toUpper{"toUpper"},
        toUpperCase{"toUpperCase"}, toLower{"toLower"}, toLowerCase{"toLowerCase"};
    Name add{"add"}, push{"push"}, size{"size"}, pop{"pop"}, clear{"clear"};
    // `this` is a C++ keyword and cannot name a member, hence `self`.
    Name self{"this"}, main{"main"}, error{"error"}, toString{"toString"}, message{"message"}, name{"name"},
        stack{"stack"}, getMessage{"getMessage"}, getName{"getName"}, stackTrace{"stackTrace"};
};

} // namespace vesk
