#include "runtime/gc/GC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vesk {

GC::GC() {
    const char* stress = std::getenv("VESK_GC_STRESS");
    stressMode = stress && std::strcmp(stress, "1") == 0;
}

GC::~GC() {
    freeAll();
}

void GC::adopt(GcObject* object) {
    object->next = objectList;
    objectList = object;
    uint64_t size = object->getMemorySize();
    bytesAllocated += size;
    trackedBytes += size;
    ++objectCount;
}

void GC::markObject(GcObject* object) {
    if (!object || object->marked) return;
    object->marked = true;
    workList.push_back(object);
    if (!draining) drain();
}

void GC::drain() {
    draining = true;
    while (!workList.empty()) {
        GcObject* object = workList.back();
        workList.pop_back();
        object->markChildren(*this);
    }
    draining = false;
}

void GC::markRoots() {
    for (Value* root : roots)
        if (root) markValue(*root);
    if (markExtraRoots) markExtraRoots(*this);
}

uint64_t GC::sweep() {
    uint64_t reclaimed = 0;
    GcObject** link = &objectList;
    while (GcObject* object = *link) {
        if (object->marked) {
            object->marked = false;
            link = &object->next;
            continue;
        }
        *link = object->next;
        uint64_t size = object->getMemorySize();
        bytesAllocated = size > bytesAllocated ? 0 : bytesAllocated - size;
        trackedBytes = size > trackedBytes ? 0 : trackedBytes - size;
        if (objectCount > 0) --objectCount;
        delete object;
        reclaimed += size;
    }
    return reclaimed;
}

uint64_t GC::collect() {
    ++collections;
    markRoots();
    uint64_t reclaimed = sweep();
    threshold = std::max(bytesAllocated * 2, MIN_THRESHOLD);
    trackedThreshold = std::max(trackedBytes * 2, MIN_THRESHOLD);
    return reclaimed;
}

void GC::freeAll() {
    GcObject* object = objectList;
    while (object) {
        GcObject* next = object->next;
        delete object;
        object = next;
    }
    objectList = nullptr;
    bytesAllocated = 0;
    trackedBytes = 0;
    objectCount = 0;
}

} // namespace vesk
