#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk {

// The fields of an instance: name and value pairs in insertion order, found by comparing
// interned names; an index by name is built once an object has many fields (module objects).
// Offers the map operations bindings use: find, count, operator[], iteration, size.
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
        if (onHeap) ::operator delete(data);
    }
    FieldMap(const FieldMap&) = delete;
    FieldMap& operator=(const FieldMap&) = delete;

    iterator begin() { return data; }
    iterator end() { return data + used; }
    const_iterator begin() const { return data; }
    const_iterator end() const { return data + used; }
    size_t size() const { return used; }
    void reserve(size_t n) {
        if (n > capacity) grow(n);
    }
    size_t room() const { return capacity; }
    bool empty() const { return used == 0; }

    iterator find(Name name) { return data + indexOf(name); }
    const_iterator find(Name name) const { return data + indexOf(name); }
    size_t count(Name name) const { return indexOf(name) == used ? 0 : 1; }
    // False when no field is named `name` for certain (see Name::bits): a method's name, mostly.
    bool mayHold(Name name) const {
        uint64_t bits = name.bits();
        return (nameBits & bits) == bits;
    }
    // The value at position `slot` when the field there is `name`, else null.
    Value* atSlot(size_t slot, Name name) { return slot < used && data[slot].first == name ? &data[slot].second : nullptr; }

    // Adds a field the map does not hold yet (the caller knows): no search.
    void append(Name name, Value value) {
        if (used == capacity) grow(capacity < 2 ? 4 : size_t(capacity) * 2);
        new (data + used) Entry(name, value);
        ++used;
        nameBits |= name.bits();
        if (index) index->emplace(name, used - 1);
        else if (used > INDEX_FROM) buildIndex();
    }
    // The value stored under `name`, inserted as null when missing.
    Value& operator[](Name name) {
        size_t at = indexOf(name);
        if (at != used) return data[at].second;
        append(name, Value());
        return data[used - 1].second;
    }

private:
    static constexpr size_t INDEX_FROM = 12;

    void grow(size_t wanted) {
        auto* moved = static_cast<Entry*>(::operator new(wanted * sizeof(Entry)));
        for (size_t i = 0; i < used; ++i) new (moved + i) Entry(data[i]);
        if (onHeap) ::operator delete(data);
        data = moved;
        capacity = uint32_t(wanted);
        onHeap = true;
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
    uint32_t capacity = 0;
    uint64_t nameBits = 0; // the bits of every field name held (see Name::bits)
    std::unique_ptr<std::unordered_map<Name, size_t, Name::Hash>> index;
    bool onHeap = false;
};

} // namespace vesk
