#pragma once

#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vesk {

class GC;

// Values that native callbacks (tasks, timers, future callbacks, spawned threads) keep beyond
// the call that made them. Each live HeldValue is a root of the collector until destroyed.
// The list is shared, so a callback destroyed after its interpreter (a background job's
// completion) unlinks safely.
class HeldList {
public:
    // A root of one value, or of `count` values at `values` (a group).
    struct Node {
        Value value;
        Node* prev = nullptr;
        Node* next = nullptr;
        const Value* values = nullptr;
        size_t count = 0;
    };

    void link(Node* node);
    void unlink(Node* node);
    void mark(GC& gc);

private:
    std::mutex mutex;
    Node head;
};

class HeldValue {
public:
    HeldValue(std::shared_ptr<HeldList> list, Value value) : list(std::move(list)) {
        node.value = value;
        this->list->link(&node);
    }
    ~HeldValue() { list->unlink(&node); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    const Value& get() const { return node.value; }

private:
    std::shared_ptr<HeldList> list;
    HeldList::Node node;
};

using Held = std::shared_ptr<HeldValue>;

// Several values held as one root: what a posted task keeps (its future, its callee, the
// arguments) costs one allocation and one link instead of one of each per value.
class HeldGroup {
public:
    HeldGroup(std::shared_ptr<HeldList> list, ValueSpan first, ValueSpan rest) : list(std::move(list)) {
        values.reserve(first.size() + rest.size());
        for (size_t i = 0; i < first.size(); ++i) values.push_back(first[i]);
        for (size_t i = 0; i < rest.size(); ++i) values.push_back(rest[i]);
        node.values = values.data();
        node.count = values.size();
        this->list->link(&node);
    }
    ~HeldGroup() { list->unlink(&node); }
    HeldGroup(const HeldGroup&) = delete;
    HeldGroup& operator=(const HeldGroup&) = delete;

    const Value& operator[](size_t index) const { return values[index]; }
    // Fills a slot held empty so far (the group was made before the value existed).
    void fill(size_t index, Value value) { values[index] = value; }
    // The values from `index` on.
    ValueSpan from(size_t index) const { return ValueSpan(values.data() + index, values.size() - index); }

private:
    std::shared_ptr<HeldList> list;
    HeldList::Node node;
    std::vector<Value> values; // never resized after construction: the node points into it
};

} // namespace vesk
