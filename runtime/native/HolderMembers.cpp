/*
 * Lets libraries supply members for bare native holders through a small shared table of lookup
 * functions. Registration takes a mutex, while reading goes by the atomic count alone, so entries
 * are only ever appended.
 */
#include "runtime/native/HolderMembers.h"

#include <array>
#include <atomic>
#include <mutex>

namespace vesk {

namespace {

// Few libraries hand out bare holders; a fixed table is read without a lock.
constexpr size_t MAX_LOOKUPS = 8;
std::array<std::atomic<HolderMemberLookup>, MAX_LOOKUPS> lookups{};
std::atomic<size_t> lookupCount{0};
std::mutex registerMutex;

} // namespace

void addHolderMemberLookup(HolderMemberLookup lookup) {
    std::lock_guard<std::mutex> lock(registerMutex);
    size_t count = lookupCount.load();
    for (size_t i = 0; i < count; ++i)
        if (lookups[i].load() == lookup) return;
    if (count == MAX_LOOKUPS) return;
    lookups[count].store(lookup);
    // Raised only after the slot is filled: a concurrent holderMember that sees the new count must
    // not load a null lookup and call it.
    lookupCount.store(count + 1);
}

Value holderMember(Interpreter& interp, NativeHolderBase& holder, Name member) {
    size_t count = lookupCount.load();
    for (size_t i = 0; i < count; ++i) {
        Value found = lookups[i].load()(interp, holder, member);
        if (!found.isNull()) return found;
    }
    return Value();
}

} // namespace vesk
