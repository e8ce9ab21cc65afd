#include "runtime/environment/Environment.h"

#include "runtime/gc/GC.h"

namespace vesk {

void Environment::defineBeyondSlots(Name name, Value value) {
    for (uint8_t i = 0; i < count; ++i)
        if (slots[i].name == name) {
            slots[i].value = value;
            return;
        }
    nameBits |= name.bits();
    overflow[name] = value;
}

bool Environment::assign(Name name, Value value) {
    Value* found = findPtr(name);
    if (!found) return false;
    *found = value;
    return true;
}

void Environment::markChildren(GC& gc) {
    gc.markObject(parent);
    for (uint8_t i = 0; i < count; ++i) gc.markValue(slots[i].value);
    for (auto& binding : overflow) gc.markValue(binding.second);
}

} // namespace vesk
