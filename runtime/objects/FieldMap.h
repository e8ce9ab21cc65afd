#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <cassert>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk {

class FieldMap;
class DeferredMethods;
class GC;

// Fields an owner leaves out of its map until something first looks past the ones it holds: an
// error object's four methods, which most errors never have read. `complete` makes them, calls
// `FieldMap::stopDeferring` and appends them, so every reader sees them in their place.
class DeferredFields {
public:
    virtual void complete(FieldMap& fields) = 0;
    // The map is going away with its fields still deferred (its owner was collected).
    virtual void abandon(FieldMap&) {}
    // Methods a call can run without making them (see DeferredMethods), or null.
    virtual const DeferredMethods* sharedMethods() const { return nullptr; }
    // Marks what the owner keeps for the fields it has not made yet (the collector calls it
    // while the fields are deferred).
    virtual void markDeferred(GC&, const FieldMap&) const {}

protected:
    ~DeferredFields() = default;
};

// The fields of an instance: name and value pairs in insertion order, found by comparing
// interned names; an index by name is built once an object has many fields (module objects).
// Offers the map operations bindings use: find, count, operator[], iteration, size. Fields that
// are deferred (see defer) are made by every one of these that could tell they are missing:
// iteration, size, a search that misses, an insertion.
class FieldMap {
public:
    using Entry = std::pair<Name, Value>;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    // Fields kept on the heap from the first one.
    FieldMap() = default;
    // Room for `count` fields at `storage`, which the owner provides (an instance keeps them
    // inside its own cell: one allocation, and field reads stay on the instance's lines).
    FieldMap(void* storage, size_t count) : data(static_cast<Entry*>(storage)), capacity(uint32_t(count)) {}
    ~FieldMap() {
        if (deferred) [[unlikely]] deferred->abandon(*this);
        if (onHeap) ::operator delete(data);
    }
    FieldMap(const FieldMap&) = delete;
    FieldMap& operator=(const FieldMap&) = delete;

    iterator begin() { return settle(), data; }
    iterator end() { return settle(), data + used; }
    const_iterator begin() const { return settle(), data; }
    const_iterator end() const { return settle(), data + used; }
    size_t size() const { return settle(), used; }
    void reserve(size_t n) {
        if (n > capacity) grow(n);
    }
    size_t room() const { return capacity; }
    bool empty() const { return size() == 0; }
    // The fields held now, deferred ones not made: what the collector marks (it must not allocate).
    std::span<Entry> held() const { return {data, used}; }

    // A search that misses makes the deferred fields first, so `find(n) == end()` holds whichever
    // side runs first.
    iterator find(Name name) { return data + locate(name); }
    const_iterator find(Name name) const { return data + locate(name); }
    size_t count(Name name) const { return locate(name) == used ? 0 : 1; }
    // The value stored under `name`, or null: deferred fields are made only on a miss.
    Value* lookup(Name name) {
        size_t at = locate(name);
        return at == used ? nullptr : &data[at].second;
    }
    // The same with the position where it was found.
    Value* lookup(Name name, uint32_t& position) {
        size_t at = locate(name);
        if (at == used) return nullptr;
        position = uint32_t(at);
        return &data[at].second;
    }
    const Value* lookup(Name name) const { return const_cast<FieldMap*>(this)->lookup(name); }
    // False when no field is named `name` for certain (see Name::bits): a method's name, mostly.
    bool mayHold(Name name) const {
        uint64_t bits = name.bits();
        return (nameBits & bits) == bits;
    }
    // The value at position `slot` when the field there is `name`, else null.
    Value* atSlot(size_t slot, Name name) { return slot < used && data[slot].first == name ? &data[slot].second : nullptr; }

    // Leaves fields out until a reader needs them; `names` are the bits (Name::bits) of theirs,
    // so mayHold answers for them already. The map must not grow meanwhile (its storage may be
    // how `source` finds the owner).
    void defer(DeferredFields* source, uint64_t names) {
        deferred = source;
        nameBits |= names;
    }
    bool defers() const { return deferred != nullptr; }
    DeferredFields* deferredBy() const { return deferred; }
    // Makes the deferred fields now: for a reader about to hold what the collector cannot see.
    void settle() const {
        if (deferred) [[unlikely]] deferred->complete(const_cast<FieldMap&>(*this));
    }
    // Called by DeferredFields::complete once the fields are made, before appending them.
    void stopDeferring() { deferred = nullptr; }

    // Adds a field the map does not hold yet (the caller knows): no search. Inline while there
    // is room, nothing deferred and no index to keep.
    void append(Name name, Value value) {
        if (deferred || used == capacity || used >= INDEX_FROM) [[unlikely]]
            return appendGrowing(name, value);
        new (data + used) Entry(name, value);
        ++used;
        nameBits |= name.bits();
    }
    [[gnu::noinline]] void appendGrowing(Name name, Value value) {
        settle();
        if (used == capacity) grow(capacity < 2 ? 4 : size_t(capacity) * 2);
        new (data + used) Entry(name, value);
        ++used;
        nameBits |= name.bits();
        if (index) index->emplace(name, used - 1);
        else if (used > INDEX_FROM) buildIndex();
    }
    // The fields of a map that holds none yet, nothing deferred, with room for `count` of
    // distinct names (at most the number kept without an index): copied in whole, `names` being
    // the bits of all of them.
    static constexpr size_t FRESH_FILL_LIMIT = 12;
    void fillFresh(const Entry* entries, size_t count, uint64_t names) {
        assert(used == 0 && !deferred && count <= capacity && count <= FRESH_FILL_LIMIT);
        for (size_t i = 0; i < count; ++i) new (data + i) Entry(entries[i]);
        used = uint32_t(count);
        nameBits |= names;
    }
    // The value stored under `name`, inserted as null when missing.
    Value& operator[](Name name) {
        size_t at = locate(name);
        if (at != used) return data[at].second;
        append(name, Value());
        return data[used - 1].second;
    }

private:
    static constexpr size_t INDEX_FROM = FRESH_FILL_LIMIT;

    size_t locate(Name name) const {
        size_t at = indexOf(name);
        if (at == used && deferred) [[unlikely]] {
            settle();
            at = indexOf(name);
        }
        return at;
    }

    void grow(size_t wanted) {
        auto* moved = static_cast<Entry*>(::operator new(wanted * sizeof(Entry)));
        for (size_t i = 0; i < used; ++i) new (moved + i) Entry(data[i]);
        if (onHeap) ::operator delete(data);
        data = moved;
        capacity = uint32_t(wanted);
        onHeap = 1;
    }
    size_t indexOf(Name name) const {
        // A name whose bits are not all set is certainly no field (a method's name, mostly).
        uint64_t bits = name.bits();
        if ((nameBits & bits) != bits) return used;
        if (index) {
            auto found = index->find(name);
            return found == index->end() ? used : found->second;
        }
        for (size_t i = 0; i < used; ++i)
            if (data[i].first == name) return i;
        return used;
    }
    void buildIndex() {
        index = std::make_unique<std::unordered_map<Name, size_t, Name::Hash>>();
        for (size_t i = 0; i < used; ++i) index->emplace(data[i].first, i);
    }

    static_assert(std::is_trivially_destructible_v<Entry>, "entries are dropped without destructors");
    Entry* data = nullptr;
    uint32_t used = 0;
    uint32_t capacity : 31 = 0;
    uint32_t onHeap : 1 = 0; // packed beside the capacity: the map stays five words
    uint64_t nameBits = 0; // the bits of every field name held (see Name::bits)
    std::unique_ptr<std::unordered_map<Name, size_t, Name::Hash>> index;
    DeferredFields* deferred = nullptr;
};

} // namespace vesk
