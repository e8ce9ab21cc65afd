#pragma once

#include "runtime/gc/GcObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// Memory for collected objects: 64 KiB pages, each cut into cells of one size class, handed out
// by bumping through a fresh page or from the free cells the last sweep found. A page records
// which of its cells hold an object, so the sweep walks pages instead of a list of objects.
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

    CellPool() = default;
    ~CellPool();
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;

    // Storage for an object of `bytes` bytes (16-byte aligned). Throws std::bad_alloc.
    void* take(size_t bytes);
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
    Page* newPage(size_t sizeClass);
    void releasePage(Page* page);
    // Lists the page's free cells below its bump mark.
    static void collectFree(Page* page, std::vector<void*>& freeCells);
    template <typename Keep> static void sweepCells(Page* page, Keep& keep);

    struct SizeClass {
        Page* pages = nullptr;    // every page of this class
        Page* bumping = nullptr;  // the page still handing out never-used cells
        std::vector<void*> freeCells;
    };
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
    uint32_t used; // cells handed out by bumping; those beyond were never used
    uint32_t live;
    uint8_t sizeClass;
    uint64_t liveBits[MAX_CELLS / 64];

    static constexpr size_t header() { return (sizeof(Page) + 63) & ~size_t(63); }
    char* cells() { return reinterpret_cast<char*>(this) + header(); }
    size_t indexOf(void* cell) { return size_t(static_cast<char*>(cell) - cells()) / cellSize; }
    void setLive(size_t index) { liveBits[index / 64] |= uint64_t(1) << (index % 64); }
};

// In sanitizer builds a free cell is poisoned, so a use after the sweep freed it is reported
// just as a use after free of a block of its own would be.
void poisonCell(void* cell, size_t bytes);
void unpoisonCell(void* cell, size_t bytes);

template <typename Keep> void CellPool::sweepCells(Page* page, Keep& keep) {
    size_t words = (size_t(page->used) + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
        uint64_t bits = page->liveBits[w];
        while (bits) {
            unsigned bit = unsigned(__builtin_ctzll(bits));
            bits &= bits - 1;
            char* cell = page->cells() + (w * 64 + bit) * page->cellSize;
            if (keep(reinterpret_cast<GcObject*>(cell))) continue;
            page->liveBits[w] &= ~(uint64_t(1) << bit);
            --page->live;
            poisonCell(cell, page->cellSize);
        }
    }
}

template <typename Keep> void CellPool::sweep(Keep&& keep) {
    for (SizeClass& sizeClass : classes) {
        sizeClass.freeCells.clear();
        Page** link = &sizeClass.pages;
        while (Page* page = *link) {
            sweepCells(page, keep);
            if (page->live == 0) {
                *link = page->next;
                if (sizeClass.bumping == page) sizeClass.bumping = nullptr;
                releasePage(page);
                continue;
            }
            collectFree(page, sizeClass.freeCells);
            link = &page->next;
        }
    }
    size_t kept = 0;
    for (GcObject* object : largeObjects) {
        if (keep(object)) largeObjects[kept++] = object;
        else ::operator delete(static_cast<void*>(object));
    }
    largeObjects.resize(kept);
}

} // namespace vesk
