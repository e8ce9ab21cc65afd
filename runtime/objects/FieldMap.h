#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <memory>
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
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }
    void reserve(size_t n) { entries.reserve(n); }
    bool empty() const { return entries.empty(); }

    iterator find(Name name) { return entries.begin() + std::ptrdiff_t(indexOf(name)); }
    const_iterator find(Name name) const { return entries.begin() + std::ptrdiff_t(indexOf(name)); }
    size_t count(Name name) const { return indexOf(name) == entries.size() ? 0 : 1; }

    // The value stored under `name`, inserted as null when missing.
    Value& operator[](Name name) {
        size_t at = indexOf(name);
        if (at != entries.size()) return entries[at].second;
        entries.emplace_back(name, Value());
        if (index) index->emplace(name, entries.size() - 1);
        else if (entries.size() > INDEX_FROM) buildIndex();
        return entries.back().second;
    }

private:
    static constexpr size_t INDEX_FROM = 12;

    size_t indexOf(Name name) const {
        if (index) {
            auto found = index->find(name);
            return found == index->end() ? entries.size() : found->second;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == name) return i;
        return entries.size();
    }
    void buildIndex() {
        index = std::make_unique<std::unordered_map<Name, size_t, Name::Hash>>();
        for (size_t i = 0; i < entries.size(); ++i) index->emplace(entries[i].first, i);
    }

    std::vector<Entry> entries;
    std::unique_ptr<std::unordered_map<Name, size_t, Name::Hash>> index;
};

} // namespace vesk
