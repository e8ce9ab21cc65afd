#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/values/Name.h"

#include <array>
#include <atomic>

namespace vesk {

// The interned class name that each described check asks an instance for, found once per
// check: an instance passes a class check exactly when its class name is that one, so a typed
// place compares two pointers instead of two texts. Checks of other shapes hold NOT_A_CLASS.
class CheckedClassNames {
public:
    static constexpr size_t SLOTS = size_t(1) << (16 - VALUE_CHECK_KIND_BITS);

    // The class name `check` asks for; NOT_A_CLASS when it is a tuple or array check.
    // `check` must be a described check.
    static const Name::Entry* of(ValueCheck check) {
        const Name::Entry* known = names[uint16_t(check) >> VALUE_CHECK_KIND_BITS].load(std::memory_order_acquire);
        return known ? known : find(check);
    }
    static const Name::Entry* const NOT_A_CLASS;

private:
    static const Name::Entry* find(ValueCheck check);
    static std::array<std::atomic<const Name::Entry*>, SLOTS> names;
};

} // namespace vesk
