#pragma once

#include "runtime/gc/GcObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_POISON_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_POISON_CELLS 1
#endif
#endif
#ifdef VESK_POISON_CELLS
#include <sanitizer/asan_interface.h>
#endif

namespace vesk {

// In sanitizer builds a free cell is poisoned, so a use after the sweep freed it is reported
// just as a use after free of a block of its own would be.
inline void poisonCell([[maybe_unused]] void* cell, [[maybe_unused]] size_t bytes) {
#ifdef VESK_POISON_CELLS
    ASAN_POISON_MEMORY_REGION(cell, bytes);
#endif
}
inline void unpoisonCell([[maybe_unused]] void* cell, [[maybe_unused]] size_t bytes) {
#ifdef VESK_POISON_CELLS
    ASAN_UNPOISON_MEMORY_REGION(cell, bytes);
#endif
}

// Memory for collected objects: 64 KiB pages, each cut into cells of one size class, handed out
// by bumping through a fresh page or from the free cells the last sweep left. A page records
// which of its cells hold an object, so the sweep walks pages instead of a list of objects, and
// allocation finds free cells by reading those records a word (64 cells) at a time: nothing is
// listed per free cell.
// Objects larger than the biggest class get a block of their own. Not thread-safe: one pool
// belongs to one collector, used by one thread at a time.
class CellPool {
public:
    static constexpr size_t PAGE_BYTES = 64 * 1024;
    static constexpr size_t LARGEST_CELL = 512;
    static constexpr size_t CLASS_COUNT = 20;
    // Pages are cut from blocks of this many, asked of the system rarely and kept until the
    // pool goes: an emptied page is reused by any class, never unmapped in between.
    static constexpr size_t PAGES_PER_BLOCK = 32;

    CellPool();
    ~CellPool();
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;

    // Storage for an object of `bytes` bytes (16-byte aligned). Throws std::bad_alloc.
    void* take(size_t bytes) {
        if (bytes > LARGEST_CELL) return ::operator new(bytes);
        SizeClass& sizeClass = classes[classOf(bytes)];
        if (!sizeClass.freeMask) [[unlikely]] return takeSlow(sizeClass, classOf(bytes));
        unsigned bit = unsigned(__builtin_ctzll(sizeClass.freeMask));
        sizeClass.freeMask &= sizeClass.freeMask - 1;
        void* cell = sizeClass.maskCells + size_t(bit) * sizeClass.cellSize;
        unpoisonCell(cell, sizeClass.cellSize);
        return cell;
    }
    // Returns storage whose construction failed (no object lives in it).
    void giveBack(void* cell, size_t bytes);
    // Records that `object`, built in storage from take(), now lives there.
    void adopt(GcObject* object, size_t bytes);

    // Visits every object; `keep(object)` answers true to keep it, or destroys the object and
    // answers false, and its storage becomes free.
    template <typename Keep> void sweep(Keep&& keep);

    size_t pageCount() const { return pages; }
    size_t largeCount() const { return largeObjects.size(); }
    // Bytes of the class that serves `bytes` (0 for large objects).
    static size_t cellSize(size_t bytes) { return bytes > LARGEST_CELL ? 0 : CELL_SIZES[classOf(bytes)]; }

private:
    struct Page;
    static constexpr std::array<uint32_t, CLASS_COUNT> CELL_SIZES = {
        16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256, 320, 384, 448, 512};
    static size_t classOf(size_t bytes) {
        if (bytes <= 256) return bytes == 0 ? 0 : (bytes + 15) / 16 - 1;
        return 16 + (bytes - 257) / 64;
    }
    static Page* pageOf(void* cell) {
        return reinterpret_cast<Page*>(reinterpret_cast<uintptr_t>(cell) & ~uintptr_t(PAGE_BYTES - 1));
    }
    struct SizeClass {
        // The free cells of one word of a page's records not handed out yet, and where that
        // word's first cell is.
        uint64_t freeMask = 0;
        char* maskCells = nullptr;
        uint32_t cellSize = 0;
        Page* pages = nullptr;    // every page of this class
        Page* bumping = nullptr;  // the page still handing out never-used cells
        // Where the search for free cells left by the last sweep goes on: a page of `pages` and
        // the next word of its records.
        Page* scanPage = nullptr;
        size_t scanWord = 0;
    };
    void* takeSlow(SizeClass& sizeClass, size_t index);
    // Loads the next word of free cells the last sweep left into `freeMask`; false when none.
    static bool nextFreeWord(SizeClass& sizeClass);
    Page* newPage(size_t sizeClass);
    void releasePage(Page* page);
    // Keeps the page's objects that `keep` keeps; answers whether any live.
    template <typename Keep> static bool sweepCells(Page* page, Keep& keep);

    std::array<SizeClass, CLASS_COUNT> classes;
    std::vector<Page*> sparePages;
    std::vector<void*> blocks; // as mapped: the pages start at the first page boundary inside
    char* blockRest = nullptr; // pages of the newest block not handed out yet
    size_t blockPagesLeft = 0;
    std::vector<GcObject*> largeObjects;
    size_t pages = 0;
};

struct CellPool::Page {
    static constexpr size_t MAX_CELLS = PAGE_BYTES / 16;
    Page* next;
    uint32_t cellSize;
    uint32_t cellCount;
    uint32_t used;      // cells handed out by bumping; those beyond were never used
    uint32_t sweptUsed; // `used` at the last sweep: the cells its free-cell search may hand out
    // ceil(2^32 / cellSize): a cell's offset times this, shifted down 32 bits, is its index (exact
    // for offsets that are multiples of cellSize below 2^16, as every cell's is).
    uint32_t indexFactor;
    uint8_t sizeClass;
    uint64_t liveBits[MAX_CELLS / 64];

    static constexpr size_t header() { return (sizeof(Page) + 63) & ~size_t(63); }
    char* cells() { return reinterpret_cast<char*>(this) + header(); }
    size_t indexOf(const void* cell) {
        uint64_t offset = uint64_t(static_cast<const char*>(cell) - cells());
        return size_t((offset * indexFactor) >> 32);
    }
    void setLive(const void* cell) {
        size_t index = indexOf(cell);
        liveBits[index / 64] |= uint64_t(1) << (index % 64);
    }
};

inline void CellPool::adopt(GcObject* object, size_t bytes) {
    if (bytes > LARGEST_CELL) [[unlikely]] {
        largeObjects.push_back(object);
        return;
    }
    pageOf(object)->setLive(object);
}

template <typename Keep> bool CellPool::sweepCells(Page* page, Keep& keep) {
    size_t words = (size_t(page->used) + 63) / 64;
    uint64_t live = 0;
    char* cells = page->cells();
    size_t cellSize = page->cellSize;
    for (size_t w = 0; w < words; ++w) {
        uint64_t bits = page->liveBits[w];
        uint64_t kept = bits;
        while (bits) {
            unsigned bit = unsigned(__builtin_ctzll(bits));
            bits &= bits - 1;
            char* cell = cells + (w * 64 + bit) * cellSize;
            if (keep(reinterpret_cast<GcObject*>(cell))) continue;
            kept &= ~(uint64_t(1) << bit);
            poisonCell(cell, cellSize);
        }
        page->liveBits[w] = kept;
        live |= kept;
    }
    page->sweptUsed = page->used;
    return live != 0;
}

template <typename Keep> void CellPool::sweep(Keep&& keep) {
    for (SizeClass& sizeClass : classes) {
        Page** link = &sizeClass.pages;
        while (Page* page = *link) {
            if (!sweepCells(page, keep)) {
                *link = page->next;
                if (sizeClass.bumping == page) sizeClass.bumping = nullptr;
                releasePage(page);
                continue;
            }
            link = &page->next;
        }
        // Free cells are found again from the first page on.
        sizeClass.freeMask = 0;
        sizeClass.scanPage = sizeClass.pages;
        sizeClass.scanWord = 0;
    }
    size_t kept = 0;
    for (GcObject* object : largeObjects) {
        if (keep(object)) largeObjects[kept++] = object;
        else ::operator delete(static_cast<void*>(object));
    }
    largeObjects.resize(kept);
}

} // namespace vesk
