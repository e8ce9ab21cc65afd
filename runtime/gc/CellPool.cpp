#include "runtime/gc/CellPool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_POISON_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_POISON_CELLS 1
#endif
#endif
#ifdef VESK_POISON_CELLS
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vesk {

namespace {

// A block is mapped straight from the system with room to start at a page boundary: nothing
// is written to it before its pages are used, so an unused part costs no memory and no faults.
constexpr size_t BLOCK_MAPPING_BYTES = (CellPool::PAGES_PER_BLOCK + 1) * CellPool::PAGE_BYTES;

char* firstPageOf(void* mapping) {
    auto address = reinterpret_cast<uintptr_t>(mapping);
    return reinterpret_cast<char*>((address + CellPool::PAGE_BYTES - 1) & ~uintptr_t(CellPool::PAGE_BYTES - 1));
}

} // namespace

void poisonCell([[maybe_unused]] void* cell, [[maybe_unused]] size_t bytes) {
#ifdef VESK_POISON_CELLS
    ASAN_POISON_MEMORY_REGION(cell, bytes);
#endif
}

void unpoisonCell([[maybe_unused]] void* cell, [[maybe_unused]] size_t bytes) {
#ifdef VESK_POISON_CELLS
    ASAN_UNPOISON_MEMORY_REGION(cell, bytes);
#endif
}

CellPool::~CellPool() {
    // The collector destroyed every object before; only the memory is left to release.
    for (GcObject* object : largeObjects) ::operator delete(static_cast<void*>(object));
    for (void* block : blocks) {
        unpoisonCell(firstPageOf(block), PAGES_PER_BLOCK * PAGE_BYTES);
#ifdef VESK_POISON_CELLS
        __lsan_unregister_root_region(block, BLOCK_MAPPING_BYTES);
#endif
        munmap(block, BLOCK_MAPPING_BYTES);
    }
}

void* CellPool::take(size_t bytes) {
    if (bytes > LARGEST_CELL) return ::operator new(bytes);
    size_t index = classOf(bytes);
    SizeClass& sizeClass = classes[index];
    void* cell;
    if (!sizeClass.freeCells.empty()) {
        cell = sizeClass.freeCells.back();
        sizeClass.freeCells.pop_back();
    } else {
        Page* page = sizeClass.bumping;
        if (!page || page->used == page->cellCount) {
            page = newPage(index);
            sizeClass.bumping = page;
        }
        cell = page->cells() + size_t(page->used++) * page->cellSize;
    }
    unpoisonCell(cell, CELL_SIZES[index]);
    return cell;
}

void CellPool::giveBack(void* cell, size_t bytes) {
    if (bytes > LARGEST_CELL) {
        ::operator delete(cell);
        return;
    }
    size_t index = classOf(bytes);
    poisonCell(cell, CELL_SIZES[index]);
    classes[index].freeCells.push_back(cell);
}

void CellPool::adopt(GcObject* object, size_t bytes) {
    if (bytes > LARGEST_CELL) {
        largeObjects.push_back(object);
        return;
    }
    Page* page = pageOf(object);
    page->setLive(page->indexOf(object));
    ++page->live;
}

CellPool::Page* CellPool::newPage(size_t sizeClass) {
    static_assert(Page::header() + LARGEST_CELL <= PAGE_BYTES);
    Page* page;
    if (!sparePages.empty()) {
        page = sparePages.back();
        sparePages.pop_back();
    } else {
        if (blockPagesLeft == 0) {
            blocks.reserve(blocks.size() + 1);
            void* block = mmap(nullptr, BLOCK_MAPPING_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef VESK_POISON_CELLS
            // The leak checker looks for pointers in heap blocks but not in mappings: objects
            // hold their own allocations (field maps, vectors), which a process leaving without
            // freeing the heap (process.exit) must not report as leaked.
            __lsan_register_root_region(block, BLOCK_MAPPING_BYTES);
#endif
            blocks.push_back(block);
            blockRest = firstPageOf(block);
            blockPagesLeft = PAGES_PER_BLOCK;
        }
        page = reinterpret_cast<Page*>(blockRest);
        blockRest += PAGE_BYTES;
        --blockPagesLeft;
        poisonCell(page->cells(), PAGE_BYTES - Page::header());
    }
    page->cellSize = CELL_SIZES[sizeClass];
    page->cellCount = uint32_t((PAGE_BYTES - Page::header()) / page->cellSize);
    page->used = 0;
    page->live = 0;
    page->sizeClass = uint8_t(sizeClass);
    std::memset(page->liveBits, 0, sizeof(page->liveBits));
    page->next = classes[sizeClass].pages;
    classes[sizeClass].pages = page;
    ++pages;
    return page;
}

void CellPool::releasePage(Page* page) {
    --pages;
    sparePages.push_back(page);
}

void CellPool::collectFree(Page* page, std::vector<void*>& freeCells) {
    size_t used = page->used;
    for (size_t w = 0; w * 64 < used; ++w) {
        uint64_t free = ~page->liveBits[w];
        size_t left = used - w * 64;
        if (left < 64) free &= (uint64_t(1) << left) - 1;
        while (free) {
            unsigned bit = unsigned(__builtin_ctzll(free));
            free &= free - 1;
            freeCells.push_back(page->cells() + (w * 64 + bit) * page->cellSize);
        }
    }
}

} // namespace vesk
