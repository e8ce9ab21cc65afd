#pragma once

#include <cstddef>

#include "runtime/gc/GC.h"
#include "runtime/values/Value.h"

namespace vesk {

// Keeps values reachable through the collector's own roots for a scope. For code that runs
// inside a read of an object's fields, where the caller may hold a view of the interpreter's
// temporary roots (a method's arguments) that a push there could move.
class CollectorRoots {
public:
    CollectorRoots(GC& gc, Value* values, size_t count) : gc(gc), mark(gc.roots.size()) {
        for (size_t i = 0; i < count; ++i) gc.roots.push_back(values + i);
    }
    ~CollectorRoots() { gc.roots.resize(mark); }
    CollectorRoots(const CollectorRoots&) = delete;
    CollectorRoots& operator=(const CollectorRoots&) = delete;

private:
    GC& gc;
    size_t mark;
};

} // namespace vesk
