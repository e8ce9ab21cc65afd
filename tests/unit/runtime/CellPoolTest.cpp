#include "runtime/gc/GC.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/StringObject.h"
#include "tests/unit/runtime/RootedHeap.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vesk;

TEST(CellPool, FreedCellsAreReusedAfterTheSweep) {
    RootedHeap heap;
    std::set<GcObject*> first;
    for (int i = 0; i < 1000; ++i) first.insert(heap.gc.allocate<ClassInstanceObject>(Name("Dead")));
    size_t pages = heap.gc.cells().pageCount();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, 1u);
    size_t reused = 0;
    for (int i = 0; i < 1000; ++i) reused += first.count(heap.gc.allocate<ClassInstanceObject>(Name("Again")));
    EXPECT_EQ(reused, 1000u);
    EXPECT_LE(heap.gc.cells().pageCount(), pages);
}

TEST(CellPool, GrowsAcrossPagesAndKeepsSurvivorsIntact) {
    RootedHeap heap;
    // Enough objects of several classes to fill many pages; every other one survives.
    for (int i = 0; i < 60000; ++i) {
        Value text(heap.gc.allocateString(std::to_string(i) + std::string(size_t(i % 90), 'x')));
        if (i % 2 == 0) heap.kept().push_back(text);
        if (i % 7 == 0) heap.gc.allocate<ClassInstanceObject>(Name("Junk"));
    }
    EXPECT_GT(heap.gc.cells().pageCount(), 20u);
    heap.gc.collect();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, 30001u);
    for (int i = 0; i < 60000; i += 2)
        ASSERT_EQ(heap.kept()[size_t(i / 2)].asString(), std::to_string(i) + std::string(size_t(i % 90), 'x'));
    // Dropping everything empties the pages, which any class may take again.
    heap.kept().clear();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.cells().pageCount(), 1u); // the page of the rooted array
    for (int i = 0; i < 1000; ++i) heap.gc.allocate<ClassInstanceObject>(Name("Fresh"));
    EXPECT_EQ(heap.gc.objectCount, 1001u);
}

TEST(CellPool, LargeObjectsLiveOutsideThePagesAndAreSwept) {
    RootedHeap heap;
    std::string big(100000, 'b');
    Value kept(heap.gc.allocateString(big));
    heap.kept().push_back(kept);
    std::string dropped(5000, 'd');
    heap.gc.allocateString(dropped);
    EXPECT_EQ(heap.gc.cells().largeCount(), 2u);
    // A long text handed over keeps its own storage: the object is an ordinary cell.
    std::string handed(GC::MOVED_FROM_LENGTH, 'h');
    const char* storage = handed.data();
    StringObject* moved = heap.gc.allocateString(std::move(handed));
    EXPECT_EQ(moved->text().data(), storage);
    EXPECT_EQ(heap.gc.cells().largeCount(), 2u);
    uint64_t reclaimed = heap.gc.collect();
    EXPECT_EQ(reclaimed, 56u + 5000u + 56u + GC::MOVED_FROM_LENGTH);
    EXPECT_EQ(heap.gc.cells().largeCount(), 1u);
    EXPECT_EQ(kept.asString(), big);
    heap.kept().clear();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.cells().largeCount(), 0u);
}

TEST(CellPool, StringsKeepTheirBytesInlineAndTheirAccounting) {
    GC gc;
    gc.stressMode = false;
    StringObject* shortText = gc.allocateString(std::string("abc"));
    EXPECT_EQ(shortText->getMemorySize(), 71u);
    EXPECT_EQ(shortText->text(), "abc");
    EXPECT_EQ(shortText->text().c_str()[3], '\0');
    // Short texts sit in the object's header: the whole string is one 48-byte cell.
    EXPECT_EQ(CellPool::cellSize(StringObject::inlineBytes(3, 15, 0)), 48u);
    EXPECT_EQ(StringObject::inlineBytes(15, 15, 0), sizeof(StringObject));
    EXPECT_EQ(StringObject::inlineBytes(16, 30, 0), sizeof(StringObject) + 17);
    EXPECT_EQ(shortText->extensibleOwner(1), nullptr); // no growing buffer
    StringObject* fifteen = gc.allocateString(std::string(15, 'f'));
    EXPECT_EQ(fifteen->text(), std::string(15, 'f'));
    EXPECT_EQ(fifteen->getMemorySize(), 71u);
    std::string hundred(100, 'h');
    hundred.reserve(160);
    StringObject* longText = gc.allocateString(hundred);
    EXPECT_EQ(longText->getMemorySize(), 56u + hundred.capacity());
    EXPECT_EQ(longText->text(), hundred);
    // Joined strings are accounted as a string reserved for exactly their length.
    StringObject* joined = gc.allocateString("abcdefghij", "klmnopqrstu", StringObject::reservedCapacity(21));
    EXPECT_EQ(joined->text(), "abcdefghijklmnopqrstu");
    std::string reserved;
    reserved.reserve(21);
    EXPECT_EQ(joined->getMemorySize(), 56u + reserved.capacity());
    // Copies are ordinary strings that own their bytes.
    std::string copy = joined->text();
    copy += "!";
    EXPECT_EQ(joined->text(), "abcdefghijklmnopqrstu");
    EXPECT_EQ(gc.allocateString(std::string())->text(), "");
}

TEST(CellPool, CollectorsOnSeparateThreadsShareNothing) {
    std::vector<std::thread> threads;
    std::vector<int> survivors(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &survivors] {
            RootedHeap heap;
            for (int i = 0; i < 20000; ++i) {
                Value text(heap.gc.allocateString(std::string(size_t(i % 40), char('a' + t))));
                if (i % 10 == 0) heap.kept().push_back(text);
                if (i % 1000 == 0) heap.gc.collect();
            }
            heap.gc.collect();
            for (const Value& kept : heap.kept())
                if (kept.asString().find_first_not_of(char('a' + t)) == std::string::npos) ++survivors[size_t(t)];
        });
    for (auto& thread : threads) thread.join();
    for (int count : survivors) EXPECT_EQ(count, 2000);
}

TEST(CellPool, AnotherThreadMayAllocateWhileTheOwnerWaits) {
    // Script threads run one at a time with the interpreter thread: a collector is used from
    // several threads in turn, never at once.
    RootedHeap heap;
    std::mutex turn;
    for (int round = 0; round < 4; ++round) {
        std::thread worker([&] {
            std::lock_guard<std::mutex> lock(turn);
            for (int i = 0; i < 5000; ++i) heap.kept().push_back(Value(heap.gc.allocate<ClassInstanceObject>(Name("T"))));
        });
        worker.join();
        std::lock_guard<std::mutex> lock(turn);
        heap.gc.collect();
    }
    EXPECT_EQ(heap.gc.objectCount, 20001u);
    heap.kept().clear();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, 1u);
}

TEST(CellPool, InstancesKeepTheirDeclaredFieldsInside) {
    RootedHeap heap;
    ClassInstanceObject* pair = heap.gc.allocateInstance(Name("Pair"), 2);
    heap.kept().push_back(Value(pair));
    EXPECT_EQ(CellPool::cellSize(ClassInstanceObject::cellBytes(2)), 112u);
    EXPECT_EQ(pair->fields.room(), 2u);
    pair->setField("a", Value::fromInt(1));
    pair->setField("b", Value::fromInt(2));
    EXPECT_EQ(pair->fields.room(), 2u);
    // A field beyond the room moves them all to the heap, in order.
    pair->setField("c", Value::fromInt(3));
    EXPECT_GE(pair->fields.room(), 3u);
    heap.gc.collect();
    int expected = 1;
    for (const auto& field : pair->fields) EXPECT_EQ(field.second.integer, expected++);
    EXPECT_EQ(pair->getMemorySize(), 112u + 3 * 48);
    // Without a count an instance has room for the default number of fields.
    auto* plain = heap.gc.allocate<ClassInstanceObject>(Name("Plain"));
    EXPECT_EQ(plain->fields.room(), ClassInstanceObject::DEFAULT_INLINE_FIELDS);
}
