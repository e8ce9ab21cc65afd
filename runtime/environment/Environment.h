#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <unordered_map>

namespace vesk {

class Environment;

// Supplies bindings that a scope makes only when first looked up: a method call's scope binds
// the class's other methods this way instead of allocating one native per method per call.
class LazyBindings {
public:
    virtual ~LazyBindings() = default;
    // Defines `name` in `scope` when it is one of the lazy names and returns its storage.
    virtual Value* bind(Environment& scope, Name name) = 0;
    // Whether `bind` could bind `name` in `scope`, binding nothing.
    virtual bool binds(const Environment& scope, Name name) const = 0;
};

// One lexical scope. Its first SLOT_COUNT bindings live inline, in the order they were made,
// and are found by comparing interned name pointers; any further ones go to a hash map. A
// binding never moves once made (until the scope is reset), so its storage stays valid.
class Environment final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Environment;
    static constexpr uint8_t SLOT_COUNT = 16;

    explicit Environment(Environment* parent = nullptr) : GcObject(KIND), parent(parent) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return sizeof(Environment) + 48 * overflow.size(); }
    std::string toString() const override { return "<environment>"; }

    // Binds or rebinds in this scope only.
    void define(Name name, Value value) {
        if (count < SLOT_COUNT) {
            for (uint8_t i = 0; i < count; ++i)
                if (slots[i].name == name) {
                    slots[i].value = value;
                    return;
                }
            nameBits |= name.bits();
            slots[count].name = name;
            slots[count].value = value;
            ++count;
            return;
        }
        defineBeyondSlots(name, value);
    }
    // Every slot taken: rebinding inline, else binding in the map.
    void defineBeyondSlots(Name name, Value value);
    // Binds a name that this scope does not bind yet (checked by the caller): no search.
    void defineNew(Name name, Value value) { defineNew(name, name.bits(), value); }
    // With the name's bits (Name::bits) known already.
    void defineNew(Name name, uint64_t bits, Value value) {
        if (count >= SLOT_COUNT) return define(name, value);
        nameBits |= bits;
        slots[count].name = name;
        slots[count].value = value;
        ++count;
    }
    // Binds `name` in this scope at inline `slot` where it can: the resolver gives each name of
    // a scope whose names are known one slot, so reads by address find it even when the scope's
    // declarations run in another order than their text. Slots skipped on the way hold the
    // name `unbound()`, which no lookup asks for; a slot taken by another name, or a name already bound
    // elsewhere here, binds as define does.
    void defineAt(uint8_t slot, Name name, Value value) { defineAt(slot, name, name.bits(), value); }
    // `bits` are the name's (Name::bits), kept by the caller so that no binding hashes again.
    void defineAt(uint8_t slot, Name name, uint64_t bits, Value value) {
        if (slot < count && slots[slot].name == name) {
            slots[slot].value = value;
            return;
        }
        // The next slot, in order, or a name with no slot of its own (a method body's, the top
        // level's) that is certainly new here.
        if ((slot == count || slot >= SLOT_COUNT) && !mayBind(bits)) return defineNew(name, bits, value);
        placeAt(slot, name, bits, value);
    }
    void placeAt(uint8_t slot, Name name, uint64_t bits, Value value);
    static Name unbound();
    // Overwrites the nearest binding along the parent chain; false (and nothing stored) when
    // no scope binds the name.
    bool assign(Name name, Value value);
    // The nearest binding's value; null when unbound.
    Value get(Name name) const {
        const Value* found = const_cast<Environment*>(this)->findPtr(name);
        return found ? *found : Value();
    }
    // Storage of the nearest binding, valid until that scope defines another name or is released.
    Value* findPtr(Name name) {
        uint64_t bits = name.bits();
        for (Environment* scope = this; scope; scope = scope->parent) {
            if (!scope->mayBind(bits)) continue;
            if (Value* found = scope->findLocal(name)) return found;
            if (scope->lazy)
                if (Value* made = scope->lazy->bind(*scope, name)) return made;
        }
        return nullptr;
    }
    bool contains(Name name) const { return const_cast<Environment*>(this)->findPtr(name) != nullptr; }

    // False when this scope certainly has no binding for a name with these bits (see Name::bits),
    // nor can bind one on first lookup: whoever sets `lazy` adds the bits of the names it may bind.
    bool mayBind(uint64_t bits) const { return (nameBits & bits) == bits; }

    // This scope alone.
    Value* findLocal(Name name) {
        for (uint8_t i = 0; i < count; ++i)
            if (slots[i].name == name) return &slots[i].value;
        if (count < SLOT_COUNT || overflow.empty()) return nullptr;
        auto found = overflow.find(name);
        return found == overflow.end() ? nullptr : &found->second;
    }

    // Back to a fresh scope: no bindings, not captured, no parent.
    void reset() {
        dropBindings();
        parent = nullptr;
        captured = false;
        methodScope = false;
        lazy = nullptr;
    }

    // No bindings, the rest as it is.
    void dropBindings() {
        // Only a scope whose slots are all taken can have bound names in the map.
        if (count == SLOT_COUNT && !overflow.empty()) overflow.clear();
        count = 0;
        nameBits = 0;
    }

    struct Slot {
        Name name;
        Value value;
    };

    // What every lookup and call reads comes first, then the slots, and the map of bindings
    // beyond them last: the header fits in 40 bytes (the small fields sit in the padding
    // at the end of GcObject), so a scope of one name touches one cache line and one of up to
    // four names two.
    uint8_t count = 0; // slots taken
    bool captured = false;
    // The scope of a method call: its instance's fields are variables here, and nowhere else.
    bool methodScope = false;
    uint8_t selfSlot = 0; // in a method's scope, the slot that mostly binds `this` (checked on use)
    Environment* parent;
    uint64_t nameBits = 0; // the bits of every name defined here, and of those `lazy` may define
    LazyBindings* lazy = nullptr;
    Slot slots[SLOT_COUNT];
    std::unordered_map<Name, Value, Name::Hash> overflow; // the bindings after the slots (nodes never move)
};

} // namespace vesk
