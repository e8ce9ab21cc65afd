/*
 * Keeps a scope's names in a small array of slots, with a map for the overflow, and hands their
 * values to the collector. `nameBits` gathers the bits of the bound names, so a new binding must
 * add its own, or a lookup could take the name for absent.
 */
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

Name Environment::unbound() {
    static const Name name("<unbound>"); // no script name can be spelled so
    return name;
}

void Environment::placeAt(uint8_t slot, Name name, uint64_t bits, Value value) {
    bool bound = mayBind(bits);
    if (slot >= SLOT_COUNT && !bound) return defineNew(name, bits, value); // no slot of its own, and certainly new here
    if (slot >= SLOT_COUNT || (bound && findLocal(name))) return define(name, value);
    if (slot < count) {
        if (slots[slot].name != unbound()) return define(name, value);
    } else {
        // Skipped slots are filled so that markChildren finds null there: placing at slot 3 with
        // `count` 1, say, makes 1 and 2 unbound and leaves `count` at 4.
        for (; count < slot; ++count) {
            slots[count].name = unbound();
            slots[count].value = Value();
        }
        ++count;
    }
    nameBits |= bits;
    slots[slot].name = name;
    slots[slot].value = value;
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
