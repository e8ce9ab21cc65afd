/*
 * Keeps natively held values reachable through a linked list of nodes that live inside their
 * holders, with one mutex guarding linking, unlinking and marking.
 */
#include "runtime/async/HeldValues.h"
#include "runtime/gc/GC.h"

namespace vesk {

void HeldList::link(Node* node) {
    std::lock_guard<std::mutex> lock(mutex);
    node->prev = &head;
    node->next = head.next;
    if (head.next) head.next->prev = node;
    head.next = node;
}

void HeldList::unlink(Node* node) {
    std::lock_guard<std::mutex> lock(mutex);
    // The head is a node that is never unlinked, so prev is set for each linked node.
    node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
}

void HeldList::mark(GC& gc) {
    std::lock_guard<std::mutex> lock(mutex);
    for (Node* node = head.next; node; node = node->next) {
        gc.markValue(node->value);
        for (size_t i = 0; i < node->count; ++i) gc.markValue(node->values[i]);
    }
}

} // namespace vesk
