// Large blocks (the storage of big arrays and strings) ask the kernel for huge pages before
// they are first touched: a script that grows an array to millions of elements then takes a
// few hundred page faults instead of tens of thousands. Everything else is plain malloc.
// Sanitizer builds keep their own allocator.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include "cli/ReplacedAllocation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

void* allocate(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    if (size >= 2 * HUGE_PAGE) {
        auto start = (reinterpret_cast<std::uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(HUGE_PAGE - 1);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE); // a hint only
    }
    return block;
}

} // namespace

VESK_REPLACE_ALLOCATION(allocate)

#endif
