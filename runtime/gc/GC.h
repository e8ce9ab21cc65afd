#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vesk {

// Non-moving mark-and-sweep collector that owns every GcObject. Marking walks an explicit work
// list, so arbitrarily long chains of references cost no native stack.
class GC {
public:
    static constexpr uint64_t MIN_THRESHOLD = 1048576;

    GC();
    ~GC();
    GC(const GC&) = delete;
    GC& operator=(const GC&) = delete;

    // Collects first when the heap passed its threshold, then constructs, links and accounts.
    template <typename T, typename... Args> T* allocate(Args&&... args) {
        if (stressMode || bytesAllocated > threshold || trackedBytes > trackedThreshold) collect();
        T* object = new T(std::forward<Args>(args)...);
        adopt(object);
        return object;
    }

    // Growth of an object after its allocation (an array that gained room). Not part of
    // bytesAllocated, but it counts toward the next collection.
    void noteGrowth(int64_t bytes) {
        if (bytes < 0 && uint64_t(-bytes) > trackedBytes) trackedBytes = 0;
        else trackedBytes += bytes;
    }

    void markObject(GcObject* object);
    void markValue(const Value& value) {
        if (value.isHeap()) markObject(value.object);
    }
    void markRoots();
    uint64_t sweep();
    uint64_t collect();
    void freeAll();

    GcObject* objectList = nullptr;
    uint64_t bytesAllocated = 0;
    uint64_t threshold = MIN_THRESHOLD;
    uint64_t objectCount = 0;
    std::vector<Value*> roots;
    std::function<void(GC&)> markExtraRoots;
    // Collect at every allocation (VESK_GC_STRESS=1): shakes out values that are not rooted.
    bool stressMode = false;
    uint64_t collections = 0;

private:
    void adopt(GcObject* object);
    void drain();

    // Bytes of live objects including their growth since allocation, and its own threshold.
    uint64_t trackedBytes = 0;
    uint64_t trackedThreshold = MIN_THRESHOLD;
    std::vector<GcObject*> workList;
    bool draining = false;
};

} // namespace vesk
