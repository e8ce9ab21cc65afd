#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/objects/FieldMap.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <cassert>


namespace vesk {

// An instance of a script class; also every module object and the script face of native
// library objects. Fields are keyed by interned names (a string key interns on the way in) and
// keep their insertion order.
class ClassInstanceObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::ClassInstance;
    // Fields on the heap (an instance made outside the collector).
    explicit ClassInstanceObject(Name className) : GcObject(KIND), className(className) {}
    // Built by the collector in a cell of cellBytes(inlineFields): that many fields live inside.
    ClassInstanceObject(Name className, size_t inlineFields)
        : GcObject(KIND), className(className), fields(reinterpret_cast<char*>(this) + sizeof(ClassInstanceObject), inlineFields) {}
    static size_t cellBytes(size_t inlineFields) { return sizeof(ClassInstanceObject) + inlineFields * sizeof(FieldMap::Entry); }
    // The instance whose cell holds `fields` in its inline room: only for an instance the
    // collector built whose fields have not outgrown that room (the room follows the instance).
    static ClassInstanceObject& holding(FieldMap& fields) {
        auto* owner = reinterpret_cast<ClassInstanceObject*>(reinterpret_cast<char*>(fields.held().data()) -
                                                             sizeof(ClassInstanceObject));
        assert(&owner->fields == &fields);
        return *owner;
    }
    // Fields an instance keeps inside when nothing tells how many it will have.
    static constexpr size_t DEFAULT_INLINE_FIELDS = 4;

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 112 + 48 * fields.held().size(); }
    std::string toString() const override { return "<instance of " + className.str() + ">"; }

    // The stored value, or null when there is no such field; never adds one.
    Value getField(Name name) const {
        const Value* found = fields.lookup(name);
        return found ? *found : Value();
    }
    bool hasField(Name name) const { return fields.lookup(name) != nullptr; }
    // Inserts or overwrites.
    void setField(Name name, Value value) { fields[name] = value; }
    Value* findField(Name name) { return fields.lookup(name); }
    // The same, looking first at the field position `slot` where an earlier search found the
    // name (a read site remembers it: instances of one class lay out their fields alike), which
    // it updates when the name sits elsewhere.
    Value* findField(Name name, uint32_t& slot) {
        if (Value* remembered = fields.atSlot(slot, name)) [[likely]] return remembered;
        return fields.lookup(name, slot);
    }

    const Name className;
    FieldMap fields;
};

} // namespace vesk
