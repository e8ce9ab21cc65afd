#include "runtime/environment/Environment.h"

#include "runtime/gc/GC.h"

namespace vesk {

void Environment::defineBeyondSlots(Name name, Value value) {
    nameBits |= name.bits();
    if (count == MAP_MODE) {
        overflow[name] = value;
        return;
    }
    for (uint8_t i = 0; i < count; ++i)
        if (slots[i].name == name) {
            slots[i].value = value;
            return;
        }
    overflow.reserve(SLOT_COUNT * 2);
    for (uint8_t i = 0; i < SLOT_COUNT; ++i) overflow[slots[i].name] = slots[i].value;
    count = MAP_MODE;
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
    if (count != MAP_MODE) {
        for (uint8_t i = 0; i < count; ++i) gc.markValue(slots[i].value);
    } else {
        for (auto& binding : overflow) gc.markValue(binding.second);
    }
}

} // namespace vesk
