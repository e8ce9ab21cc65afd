/*
 * Works out how far the current thread's stack may grow, from bounds recorded for that thread if
 * set, else from pthread's.
 */
#include "runtime/interpreter/StackGuard.h"

#include <pthread.h>

namespace vesk {

namespace {
thread_local const char* chosenStackLowest = nullptr;
thread_local std::size_t chosenStackSize = 0;
} // namespace

// A null `lowest` makes the limit come from pthread again.
void setStackOfCurrentThread(const char* lowest, std::size_t size) {
    chosenStackLowest = lowest;
    chosenStackSize = size;
}

const char* stackLimitOfCurrentThread(unsigned long reserve) {
    // A recorded stack no larger than `reserve` gives null, without falling back to pthread.
    if (chosenStackLowest) return chosenStackSize > reserve ? chosenStackLowest + reserve : nullptr;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* base = nullptr;
    size_t size = 0;
    int status = pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    if (status != 0 || !base || size <= reserve) return nullptr;
    // `base` is the lowest address, so the reserve lies just above it.
    return static_cast<const char*>(base) + reserve;
}

} // namespace vesk
