#pragma once

#include <cstdint>
#include <string>

namespace vesk {

class GC;

enum class GcKind : uint8_t {
    String = 0,
    Array = 1,
    ClassInstance = 3,
    Function = 4,
    NativeFunction = 5,
    Environment = 6,
    NativeHolder = 7,
    Future = 8,
    Tuple = 9,
    Channel = 10,
};

// Base of every collector-owned object. Objects are created only through GC::allocate, which
// places them in its pool's cells; the destructor frees only what the object itself owns.
class GcObject {
public:
    explicit GcObject(GcKind kind) : kind(kind) {}
    GcObject(const GcObject&) = delete;
    GcObject& operator=(const GcObject&) = delete;
    virtual ~GcObject() = default;

    // Marks every collected object this one references (GC::markObject / GC::markValue).
    virtual void markChildren(GC& gc) = 0;
    // The bytes the collector accounts for this object now.
    virtual uint64_t getMemorySize() const = 0;
    virtual std::string toString() const = 0;

    // This object as T when its kind is T's kind, else null. Never casts across kinds.
    template <typename T> T* as() { return kind == T::KIND ? static_cast<T*>(this) : nullptr; }
    template <typename T> const T* as() const { return kind == T::KIND ? static_cast<const T*>(this) : nullptr; }

    const GcKind kind;
    bool marked = false;
};

} // namespace vesk
