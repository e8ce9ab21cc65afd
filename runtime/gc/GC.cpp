/*
 * Builds strings, instances and tuples in pool cells and reclaims the unreachable ones by mark and
 * sweep. An allocation first runs a collection if one is due, then takes a cell, constructs in it
 * and adopts the object, which sets its live bit and raises the counters. A collection queues the
 * roots, drains the work list and sweeps the pool, destroying what was not marked. Since it runs
 * before the new object exists, whatever the arguments point into must already be reachable.
 */
#include "runtime/gc/GC.h"

#include "runtime/environment/Environment.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FunctionObject.h"
#include "runtime/objects/TupleObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vesk {

GC::GC() {
    const char* stress = std::getenv("VESK_GC_STRESS");
    // Only the exact value "1" turns stress mode on; unset, "0" or "true" leaves it off.
    stressMode = stress && std::strcmp(stress, "1") == 0;
}

GC::~GC() {
    // The pool's own destructor releases memory without running object destructors, so they must
    // run here, while the pool still exists.
    freeAll();
}

StringObject* GC::allocateString(std::string&& text) {
    // Without inline support this test fails and the text is moved below, which also ends the
    // recursion: the overload for two pieces calls back here in that case.
    if (text.size() < MOVED_FROM_LENGTH && StringObject::inlineSupported())
        return allocateString(text, {}, text.capacity());
    // This has to come before the take: until adopt sets its live bit, a taken cell looks free to
    // a sweep and could be handed out twice.
    collectIfDue();
    void* cell = pool.take(sizeof(StringObject));
    StringObject* object;
    try {
        object = new (cell) StringObject(std::move(text));
    } catch (...) {
        pool.giveBack(cell, sizeof(StringObject));
        throw;
    }
    adopt(object, sizeof(StringObject), object->getMemorySize());
    return object;
}

StringObject* GC::allocateString(std::string_view first, std::string_view second, size_t reportedCapacity,
                                 size_t room) {
    if (!StringObject::inlineSupported()) {
        std::string text;
        text.reserve(reportedCapacity);
        text.append(first).append(second);
        return allocateString(std::move(text));
    }
    collectIfDue();
    // The default room of 0 is raised to fit the text: pieces of 5 and 3 bytes get room for 8.
    room = std::max(room, first.size() + second.size());
    size_t bytes = StringObject::inlineBytes(first.size() + second.size(), reportedCapacity, room);
    StringObject* object = StringObject::buildInline(pool.take(bytes), first, second, reportedCapacity, room);
    adopt(object, bytes, object->getMemorySize());
    return object;
}

StringObject* GC::joinStringsAfresh(const StringObject& left, std::string_view extra) {
    std::string_view text = left.view();
    if (!StringObject::inlineSupported()) return allocateString(text, extra, text.size() + extra.size());
    collectIfDue();
    size_t length = text.size() + extra.size();
    if (StringObject* owner = left.extensibleOwner(extra.size())) {
        // The view takes a cell of its own but shares the owner's buffer, so marking it must also
        // mark the owner (see drain).
        StringObject* view = left.buildExtension(pool.take(sizeof(StringObject)), *owner, extra);
        adopt(view, sizeof(StringObject), view->getMemorySize());
        return view;
    }
    // Joins short enough to copy cheaply stay plain strings of their exact size.
    if (length < GROWING_LENGTH) {
        size_t capacity = StringObject::reservedCapacity(length);
        size_t bytes = StringObject::inlineBytes(length, capacity, length);
        StringObject* object = StringObject::buildInline(pool.take(bytes), text, extra, capacity, length);
        adopt(object, bytes, object->getMemorySize());
        return object;
    }
    // Room for half as much again: a run of appends copies each byte a bounded number of times.
    size_t room = length + length / 2 + 32;
    // A join of 40 bytes gets room for 40 + 20 + 32 = 92, leaving 52 for later appends.
    size_t bytes = StringObject::ownerBytes(room);
    StringObject* owner = StringObject::buildOwner(pool.take(bytes), text, extra, room);
    adopt(owner, bytes, owner->getMemorySize());
    return owner;
}

StringObject* GC::joinStrings(const StringObject& left, std::string_view first, std::string_view second) {
    std::string_view text = left.view();
    size_t extra = first.size() + second.size();
    size_t length = text.size() + extra;
    if (!StringObject::inlineSupported()) {
        std::string joined;
        joined.reserve(length);
        joined.append(text).append(first).append(second);
        return allocateString(std::move(joined));
    }
    collectIfDue();
    // Room is asked for both pieces together, so they go into the buffer as one extension or not
    // at all.
    if (StringObject* owner = left.extensibleOwner(extra)) {
        StringObject* view = left.buildExtension(pool.take(sizeof(StringObject)), *owner, first, second);
        adopt(view, sizeof(StringObject), StringObject::VIEW_ACCOUNTED);
        return view;
    }
    // As joinStringsAfresh: short joins are plain strings of their exact size, longer ones get
    // room to grow.
    if (length < GROWING_LENGTH) {
        size_t capacity = StringObject::reservedCapacity(length);
        size_t bytes = StringObject::inlineBytes(length, capacity, length);
        char* out = nullptr;
        StringObject* object = StringObject::buildBlank(pool.take(bytes), length, capacity, length, out);
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty()) std::memcpy(out, text.data(), text.size());
        if (!first.empty()) std::memcpy(out + text.size(), first.data(), first.size());
        if (!second.empty()) std::memcpy(out + text.size() + first.size(), second.data(), second.size());
        adopt(object, bytes, object->getMemorySize());
        return object;
    }
    size_t room = length + length / 2 + 32;
    size_t bytes = StringObject::ownerBytes(room);
    StringObject* owner = StringObject::buildOwner(pool.take(bytes), text, first, room, second);
    adopt(owner, bytes, owner->getMemorySize());
    return owner;
}

ClassInstanceObject* GC::allocateInstance(Name className, size_t inlineFields) {
    collectIfDue();
    // The take and the adopt must use the same size: it decides whether the object is recorded in
    // a page or in the list of large objects.
    size_t bytes = ClassInstanceObject::cellBytes(inlineFields);
    auto* object = new (pool.take(bytes)) ClassInstanceObject(className, inlineFields);
    adopt(object, bytes, object->getMemorySize());
    return object;
}

TupleObject* GC::allocateTuple(ValueSpan values) {
    // The elements are copied only after this, so a value the caller left unrooted could be freed
    // before the tuple holds it.
    collectIfDue();
    size_t bytes = TupleObject::cellBytes(values.size());
    auto* object = new (pool.take(bytes)) TupleObject(values);
    adopt(object, bytes, object->getMemorySize());
    return object;
}

void GC::drain() {
    // Marks each object once, when taken; the commonest kinds have their children queued here
    // without a virtual call, the rest queue their own.
    while (!workList.empty()) {
        GcObject* object = workList.back();
        workList.pop_back();
        // An object is queued once per reference to it, so duplicates are normal; skipping them
        // also ends the walk on cycles.
        if (object->marked) continue;
        object->marked = true;
        switch (object->kind) {
        case GcKind::Array:
            for (const Value& element : static_cast<ArrayObject*>(object)->elements) markValue(element);
            break;
        case GcKind::Tuple:
            for (const Value& element : static_cast<TupleObject*>(object)->elements) markValue(element);
            break;
        case GcKind::ClassInstance: {
            const FieldMap& fields = static_cast<ClassInstanceObject*>(object)->fields;
            for (const auto& field : fields.held()) markValue(field.second);
            if (fields.defers()) [[unlikely]] fields.deferredBy()->markDeferred(*this, fields);
            break;
        }
        case GcKind::Function: markObject(static_cast<FunctionObject*>(object)->closure); break;
        case GcKind::String:
            // A view's text lies in its owner's buffer, which would be swept under it if only the
            // view were marked.
            if (StringObject* owner = static_cast<StringObject*>(object)->viewedOwner()) markObject(owner);
            break;
        default: object->markChildren(*this); break;
        }
    }
}

void GC::markRoots() {
    // Roots are addresses of values, read now, so a slot reassigned since it was registered marks
    // what it currently holds.
    for (Value* root : roots)
        if (root) markValue(*root);
    // Extra roots are queued before the single drain, which then follows them along with the
    // others.
    if (markExtraRoots) markExtraRoots(*this);
    drain();
}

namespace {

// The destruction of an object; a string's without a virtual call (strings are the commonest
// objects).
void destroy(GcObject* object) {
    if (object->kind == GcKind::String) static_cast<StringObject*>(object)->~StringObject();
    else object->~GcObject();
}

// Stops at zero instead of wrapping round to a huge count that would keep collections due. The
// sizes can disagree: an Environment that gained 4 overflow bindings after allocation measures 192
// bytes more than was accounted for it.
uint64_t reduced(uint64_t count, uint64_t by) {
    return by > count ? 0 : count - by;
}

} // namespace

// Valid only right after markRoots: with no marks set, every object would be destroyed.
uint64_t GC::sweep() {
    // Survivors lose their mark; the rest are destroyed, and their accounting leaves at the end.
    uint64_t reclaimed = 0;
    uint64_t destroyed = 0;
    pool.sweep([&](GcObject* object) {
        if (object->marked) {
            // A mark left set would make the next drain skip this object and never reach its
            // children.
            object->marked = false;
            return true;
        }
        ++destroyed;
        // Strings, the commonest dead objects, are measured and destroyed with one kind test.
        if (object->kind == GcKind::String) [[likely]] {
            auto* string = static_cast<StringObject*>(object);
            // The size is read before the destructor runs, while the members it depends on still
            // exist.
            reclaimed += string->sweptSize();
            string->StringObject::~StringObject();
            return false;
        }
        // Instances, the commonest dead objects after strings, likewise with no virtual call.
        if (object->kind == GcKind::ClassInstance) {
            auto* instance = static_cast<ClassInstanceObject*>(object);
            reclaimed += instance->ClassInstanceObject::getMemorySize();
            instance->ClassInstanceObject::~ClassInstanceObject();
            return false;
        }
        reclaimed += object->getMemorySize();
        object->~GcObject();
        return false;
    });
    bytesAllocated = reduced(bytesAllocated, reclaimed);
    trackedBytes = reduced(trackedBytes, reclaimed);
    objectCount = reduced(objectCount, destroyed);
    return reclaimed;
}

uint64_t GC::collect() {
    ++collections;
    markRoots();
    uint64_t reclaimed = sweep();
    // Computed from what survived: 3 MiB live sets the next limit at 6 MiB, while 100 KiB live
    // gets the 1 MiB minimum.
    threshold = std::max(bytesAllocated * 2, MIN_THRESHOLD);
    // Growth reported through noteGrowth counts only here, so arrays that gain room can bring on a
    // collection by themselves.
    trackedThreshold = std::max(trackedBytes * 2, MIN_THRESHOLD);
    return reclaimed;
}

// Ignores marks and roots. Objects go in pool order, whatever refers to what, so a destructor
// cannot rely on another object still being alive.
void GC::freeAll() {
    pool.sweep([](GcObject* object) {
        destroy(object);
        return false;
    });
    bytesAllocated = 0;
    trackedBytes = 0;
    objectCount = 0;
}

} // namespace vesk
