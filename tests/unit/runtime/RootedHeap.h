#pragma once

#include "runtime/gc/GC.h"
#include "runtime/objects/ArrayObject.h"

#include <vector>

namespace vesk {

// A collector (no stress) with a rooted array that keeps whatever a test puts in it.
struct RootedHeap {
    GC gc;
    Value keep;
    RootedHeap() {
        gc.stressMode = false;
        keep = Value(gc.allocate<ArrayObject>());
        gc.roots.push_back(&keep);
    }
    std::vector<Value>& kept() { return keep.as<ArrayObject>()->elements; }
};

} // namespace vesk
