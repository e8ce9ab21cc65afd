#pragma once

// Defines the program's replaceable operator new and delete forms over `allocate(size)`, which
// returns a block of malloc or throws std::bad_alloc; blocks are given back by free. For one
// source file of a program only.
#include <cstddef>
#include <cstdlib>
#include <new>

#define VESK_REPLACE_ALLOCATION(allocate)                                                                \
    void* operator new(std::size_t size) { return allocate(size); }                                      \
    void* operator new[](std::size_t size) { return allocate(size); }                                    \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {                               \
        try {                                                                                            \
            return allocate(size);                                                                       \
        } catch (...) {                                                                                  \
            return nullptr;                                                                              \
        }                                                                                                \
    }                                                                                                    \
    void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); } \
    void operator delete(void* block) noexcept { std::free(block); }                                     \
    void operator delete[](void* block) noexcept { std::free(block); }                                   \
    void operator delete(void* block, std::size_t) noexcept { std::free(block); }                        \
    void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
