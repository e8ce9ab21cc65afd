#pragma once

#include "runtime/gc/CellPool.h"
#include "runtime/gc/GcObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/StringObject.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk {

// Non-moving mark-and-sweep collector that owns every GcObject. Objects live in the cells of a
// size-class pool; the sweep walks its pages. Marking walks an explicit work list, so
// arbitrarily long chains of references cost no native stack.
class TupleObject;

class GC {
public:
    static constexpr uint64_t MIN_THRESHOLD = 1048576;

    GC();
    ~GC();
    GC(const GC&) = delete;
    GC& operator=(const GC&) = delete;

    // Collects first when the heap passed its threshold, then constructs in a pool cell and
    // accounts. A string is built with its bytes inline.
    template <typename T, typename... Args> T* allocate(Args&&... args) {
        if constexpr (std::is_same_v<T, StringObject>) {
            return allocateString(std::forward<Args>(args)...);
        } else if constexpr (std::is_same_v<T, ClassInstanceObject>) {
            return allocateInstance(std::forward<Args>(args)..., ClassInstanceObject::DEFAULT_INLINE_FIELDS);
        } else {
            collectIfDue();
            void* cell = pool.take(sizeof(T));
            T* object;
            try {
                object = new (cell) T(std::forward<Args>(args)...);
            } catch (...) {
                pool.giveBack(cell, sizeof(T));
                throw;
            }
            adopt(object, sizeof(T), object->T::getMemorySize());
            return object;
        }
    }
    // A string holding `text`; accounted with the capacity of `text`.
    StringObject* allocateString(const std::string& text) { return allocateString(text, {}, text.capacity()); }
    // The same, taking over the storage of a long text instead of copying it.
    StringObject* allocateString(std::string&& text);
    // From this length a string handed over keeps its own storage: copying it into a cell would
    // hold the text twice for a moment.
    static constexpr size_t MOVED_FROM_LENGTH = 4096;
    // A string holding `first` then `second`, accounted with `reportedCapacity`, with room for
    // `room` bytes of text (appends in place fill the rest).
    StringObject* allocateString(std::string_view first, std::string_view second, size_t reportedCapacity,
                                 size_t room = 0);

    // A string of `length` bytes that `write(char*)` fills in place: one allocation.
    template <typename Write> StringObject* allocateWritten(size_t length, Write write) {
        if (!StringObject::inlineSupported()) {
            std::string text(length, '\0');
            write(text.data());
            return allocateString(std::move(text));
        }
        char* text = nullptr;
        if (length <= StringObject::SHORT_LENGTH && !collectionDue()) [[likely]] {
            StringObject* object = StringObject::buildShortBlank(pool.take(sizeof(StringObject)), length, text);
            write(text);
            adopt(object, sizeof(StringObject), StringObject::SHORT_ACCOUNTED);
            return object;
        }
        collectIfDue();
        size_t capacity = StringObject::reservedCapacity(length);
        size_t bytes = StringObject::inlineBytes(length, capacity, length);
        StringObject* object = StringObject::buildBlank(pool.take(bytes), length, capacity, length, text);
        write(text);
        adopt(object, bytes, object->getMemorySize());
        return object;
    }
    // A string holding a copy of `text`, made in one cell; a short one inline, when no
    // collection is due.
    StringObject* allocateCopy(std::string_view text) {
        if (text.size() <= StringObject::SHORT_LENGTH && StringObject::inlineSupported() && !collectionDue()) [[likely]] {
            StringObject* object = StringObject::buildShort(pool.take(sizeof(StringObject)), text);
            adopt(object, sizeof(StringObject), StringObject::SHORT_ACCOUNTED);
            return object;
        }
        return allocateString(text, {}, StringObject::reservedCapacity(text.size()));
    }

    // The stack trace of the frames [first, last) (at least one), innermost last: its text is
    // written on its first read (see StringObject::buildTrace).
    template <typename Frame> StringObject* allocateTrace(const Frame* first, const Frame* last) {
        if (!StringObject::inlineSupported()) return allocateString(traceText(first, last));
        collectIfDue();
        size_t bytes = StringObject::traceBytes(size_t(last - first));
        StringObject* object = StringObject::buildTrace(pool.take(bytes), first, last);
        adopt(object, bytes, object->getMemorySize());
        return object;
    }

    // `left`'s text followed by `extra`: written into `left`'s buffer when `left` is its newest
    // holder and room is left, else into a new buffer with room to grow when the text is long
    // enough to be worth it. `left` and whatever `extra` points into must be reachable.
    // The usual append (room left, no collection due) is made here inline.
    StringObject* joinStrings(const StringObject& left, std::string_view extra) {
        if (StringObject* joined = extendInPlace(left, extra)) [[likely]]
            return joined;
        return joinStringsAfresh(left, extra);
    }
    // The join when it extends `left`'s buffer and no collection is due (so nothing is freed
    // meanwhile); null, nothing done, otherwise.
    StringObject* extendInPlace(const StringObject& left, std::string_view extra) {
        if (collectionDue()) [[unlikely]]
            return nullptr;
        StringObject* owner = left.extensibleOwner(extra.size());
        if (!owner) return nullptr;
        StringObject* view = left.buildExtension(pool.take(sizeof(StringObject)), *owner, extra);
        adopt(view, sizeof(StringObject), StringObject::VIEW_ACCOUNTED);
        return view;
    }
    // `left`'s text followed by `first` and `second`, made as joinStrings makes a join of the
    // two pieces at once: one string where joining them in turn makes two. `left` and whatever
    // the pieces point into must be reachable.
    StringObject* joinStrings(const StringObject& left, std::string_view first, std::string_view second);
    // From this length a join gets a buffer with room to grow.
    static constexpr size_t GROWING_LENGTH = 32;

    // An instance with room inside for `inlineFields` fields (more go to the heap).
    ClassInstanceObject* allocateInstance(Name className, size_t inlineFields);
    // A tuple of `values` (kept reachable by the caller), its elements inside its own cell.
    TupleObject* allocateTuple(ValueSpan values);

    // Growth of an object after its allocation (an array that gained room). Not part of
    // bytesAllocated, but it counts toward the next collection.
    void noteGrowth(int64_t bytes) {
        if (bytes < 0 && uint64_t(-bytes) > trackedBytes) trackedBytes = 0;
        else trackedBytes += bytes;
    }

    // Queues the object; it is marked when taken from the work list. Its header is fetched
    // meanwhile, so the walk rarely waits for memory.
    void markObject(GcObject* object) {
        if (!object) return;
        __builtin_prefetch(object, 1);
        workList.push_back(object);
    }
    void markValue(const Value& value) {
        if (value.isHeap()) markObject(value.object);
    }
    // Marks the roots and everything reachable from them.
    void markRoots();
    uint64_t sweep();
    uint64_t collect();
    void freeAll();

    uint64_t bytesAllocated = 0;
    uint64_t threshold = MIN_THRESHOLD;
    uint64_t objectCount = 0;
    std::vector<Value*> roots;
    std::function<void(GC&)> markExtraRoots;
    // Collect at every allocation (VESK_GC_STRESS=1): shakes out values that are not rooted.
    bool stressMode = false;
    uint64_t collections = 0;
    const CellPool& cells() const { return pool; }

private:
    bool collectionDue() const { return stressMode || bytesAllocated > threshold || trackedBytes > trackedThreshold; }
    void collectIfDue() {
        if (collectionDue()) collect();
    }
    // joinStrings past its inline case: collects first when due.
    StringObject* joinStringsAfresh(const StringObject& left, std::string_view extra);
    // Records a new object in its cell of `bytes` bytes, accounted with `accounted` bytes (its
    // getMemorySize()).
    [[gnu::always_inline]] void adopt(GcObject* object, size_t bytes, uint64_t accounted) {
        pool.adopt(object, bytes);
        bytesAllocated += accounted;
        trackedBytes += accounted;
        ++objectCount;
    }
    // Marks the children of everything on the work list until it is empty.
    void drain();

    CellPool pool;
    // Bytes of live objects including their growth since allocation, and its own threshold.
    uint64_t trackedBytes = 0;
    uint64_t trackedThreshold = MIN_THRESHOLD;
    std::vector<GcObject*> workList;
};

} // namespace vesk
