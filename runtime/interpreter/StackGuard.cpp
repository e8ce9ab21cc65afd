#include "runtime/interpreter/StackGuard.h"

#include <pthread.h>

namespace vesk {

const char* stackLimitOfCurrentThread(unsigned long reserve) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* base = nullptr;
    size_t size = 0;
    int status = pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    if (status != 0 || !base || size <= reserve) return nullptr;
    return static_cast<const char*>(base) + reserve;
}

} // namespace vesk
