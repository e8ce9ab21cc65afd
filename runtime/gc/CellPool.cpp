#include "runtime/gc/CellPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#ifdef VESK_POISON_CELLS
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

CellPool::CellPool() {
    for (size_t i = 0; i < CLASS_COUNT; ++i) classes[i].cellSize = CELL_SIZES[i];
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

void* CellPool::takeSlow(SizeClass& sizeClass, size_t index) {
    if (!nextFreeWord(sizeClass)) {
        // Never-used cells, up to a word's worth at a time.
        Page* page = sizeClass.bumping;
        if (!page || page->used == page->cellCount) {
            page = newPage(index);
            sizeClass.bumping = page;
        }
        size_t count = std::min<size_t>(64, page->cellCount - page->used);
        sizeClass.freeMask = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
        sizeClass.maskCells = page->cells() + size_t(page->used) * page->cellSize;
        page->used += uint32_t(count);
    }
    return take(sizeClass.cellSize);
}

bool CellPool::nextFreeWord(SizeClass& sizeClass) {
    while (Page* page = sizeClass.scanPage) {
        size_t limit = page->sweptUsed;
        while (sizeClass.scanWord * 64 < limit) {
            size_t w = sizeClass.scanWord++;
            uint64_t free = ~page->liveBits[w];
            size_t left = limit - w * 64;
            if (left < 64) free &= (uint64_t(1) << left) - 1;
            if (free) {
                sizeClass.freeMask = free;
                sizeClass.maskCells = page->cells() + w * 64 * page->cellSize;
                return true;
            }
        }
        sizeClass.scanPage = page->next;
        sizeClass.scanWord = 0;
    }
    return false;
}

void CellPool::giveBack(void* cell, size_t bytes) {
    if (bytes > LARGEST_CELL) {
        ::operator delete(cell);
        return;
    }
    // The cell stays free (its record says so); the search after the next sweep finds it.
    poisonCell(cell, CELL_SIZES[classOf(bytes)]);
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
    page->sweptUsed = 0;
    page->indexFactor = uint32_t(((uint64_t(1) << 32) + page->cellSize - 1) / page->cellSize);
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

} // namespace vesk
