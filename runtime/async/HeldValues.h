#pragma once

#include "runtime/values/Value.h"

#include <memory>
#include <mutex>

namespace vesk {

class GC;

// Values that native callbacks (tasks, timers, future callbacks, spawned threads) keep beyond
// the call that made them. Each live HeldValue is a root of the collector until destroyed.
// The list is shared, so a callback destroyed after its interpreter (a background job's
// completion) unlinks safely.
class HeldList {
public:
    struct Node {
        Value value;
        Node* prev = nullptr;
        Node* next = nullptr;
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

} // namespace vesk
