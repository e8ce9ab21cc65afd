#pragma once

#include "runtime/gc/GcObject.h"

#include <memory>
#include <string>

namespace vesk {

// Lets a value carry a native library object. Bindings tell holders apart with holderOf<T>,
// a checked downcast; the type name is for display only.
class NativeHolderBase : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::NativeHolder;
    explicit NativeHolderBase(std::string typeName) : GcObject(KIND), typeName(std::move(typeName)) {}

    void markChildren(GC&) override {}
    uint64_t getMemorySize() const override { return 72; }
    std::string toString() const override { return "<VeUI " + typeName + ">"; }

    const std::string typeName;
};

template <typename T> class NativeHolder final : public NativeHolderBase {
public:
    NativeHolder(std::shared_ptr<T> object, std::string typeName)
        : NativeHolderBase(std::move(typeName)), object(std::move(object)) {}

    const std::shared_ptr<T> object;
};

// The held object when `object` is a holder of exactly T, else null.
template <typename T> std::shared_ptr<T> holderOf(GcObject* object) {
    if (!object || object->kind != GcKind::NativeHolder) return nullptr;
    auto* holder = dynamic_cast<NativeHolder<T>*>(object);
    return holder ? holder->object : nullptr;
}

} // namespace vesk
