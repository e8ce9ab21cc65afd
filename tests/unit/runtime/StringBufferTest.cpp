#include "runtime/gc/GC.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/StringObject.h"
#include "tests/unit/runtime/RootedHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vesk;

namespace {

struct Heap : RootedHeap {
    StringObject* join(const StringObject* left, const char* extra) {
        StringObject* made = gc.joinStrings(*left, extra);
        kept().push_back(Value(made));
        return made;
    }
};

const std::string LONG(40, 'a');

} // namespace

// A join onto the newest holder of a buffer writes into it; every older holder keeps its own
// text, terminated where C code reads it, and a join onto an older holder copies.
TEST(StringBuffer, NewestHolderExtendsOlderOnesKeepTheirText) {
    Heap heap;
    StringObject* base = heap.gc.allocateString(LONG);
    heap.kept().push_back(Value(base));
    StringObject* owner = heap.join(base, "1");
    EXPECT_EQ(owner->extensibleOwner(1), owner);
    StringObject* view = heap.join(owner, "2");
    EXPECT_EQ(view->viewedOwner(), owner);
    EXPECT_EQ(view->text(), LONG + "12");
    StringObject* newer = heap.join(view, "3");
    EXPECT_EQ(newer->viewedOwner(), owner);
    EXPECT_EQ(owner->extensibleOwner(1), nullptr); // outgrown
    StringObject* branch = heap.join(owner, "x");
    EXPECT_NE(branch->viewedOwner(), owner);
    EXPECT_EQ(branch->text(), LONG + "1x");
    EXPECT_EQ(base->text(), LONG);
    EXPECT_EQ(owner->text(), LONG + "1");
    EXPECT_EQ(std::strlen(owner->text().c_str()), LONG.size() + 1);
    EXPECT_EQ(view->text(), LONG + "12");
    EXPECT_EQ(std::strlen(view->text().c_str()), LONG.size() + 2);
    EXPECT_EQ(newer->text(), LONG + "123");
    // A string joined to itself reads the bytes it is about to extend.
    StringObject* doubled = heap.join(newer, newer->text().c_str());
    EXPECT_EQ(doubled->text(), LONG + "123" + LONG + "123");
}

// A view keeps its buffer's owner alive; the buffer goes once nothing holds any of them, and
// the accounting returns to where it was.
TEST(StringBuffer, ViewsKeepTheirOwnerAndAccountingBalances) {
    Heap heap;
    uint64_t bytesBefore = heap.gc.bytesAllocated;
    uint64_t objectsBefore = heap.gc.objectCount;
    StringObject* base = heap.gc.allocateString(LONG);
    heap.kept().push_back(Value(base));
    StringObject* owner = heap.join(base, "1");
    StringObject* last = owner;
    for (int i = 0; i < 100; ++i) last = heap.join(last, "z");
    heap.kept().clear();
    heap.kept().push_back(Value(last));
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, objectsBefore + 2); // the last view and its owner
    EXPECT_EQ(last->text(), LONG + "1" + std::string(100, 'z'));
    heap.kept().clear();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, objectsBefore);
    EXPECT_EQ(heap.gc.bytesAllocated, bytesBefore);
}

// Appends onto the newest holder copy the text a bounded number of times: a long run of them
// needs few buffers.
TEST(StringBuffer, RunOfAppendsMakesFewBuffers) {
    Heap heap;
    StringObject* text = heap.gc.allocateString(LONG);
    heap.kept().push_back(Value(text));
    size_t buffers = 0;
    StringObject* owner = nullptr;
    for (int i = 0; i < 100000; ++i) {
        text = heap.gc.joinStrings(*text, "xy");
        heap.kept().back() = Value(text);
        StringObject* current = text->viewedOwner() ? text->viewedOwner() : text;
        if (current != owner) ++buffers;
        owner = current;
    }
    EXPECT_EQ(text->text().size(), LONG.size() + 200000);
    EXPECT_LT(buffers, 40u);
}

// Copies and written strings of every length up to the short limit and just past it, cut from
// the middle of a longer text: each holds exactly its bytes with a terminator after them, is accounted as the string
// reports itself, and the accounting returns to where it was once they go.
TEST(StringBuffer, CopiesOfEveryShortLengthHoldTheirBytes) {
    Heap heap;
    uint64_t bytesBefore = heap.gc.bytesAllocated;
    uint64_t objectsBefore = heap.gc.objectCount;
    const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (size_t length = 0; length <= StringObject::SHORT_LENGTH + 2; ++length) {
        uint64_t bytes = heap.gc.bytesAllocated;
        std::string_view piece(source.data() + 3, length);
        StringObject* copy = heap.gc.allocateCopy(piece);
        heap.kept().push_back(Value(copy));
        EXPECT_EQ(copy->text(), std::string(piece)) << length;
        EXPECT_EQ(std::strlen(copy->text().c_str()), length);
        EXPECT_EQ(heap.gc.bytesAllocated - bytes, copy->getMemorySize()) << length;
        bytes = heap.gc.bytesAllocated;
        StringObject* written =
            heap.gc.allocateWritten(length, [&](char* out) { std::memcpy(out, piece.data(), length); });
        heap.kept().push_back(Value(written));
        EXPECT_EQ(written->text(), std::string(piece)) << length;
        EXPECT_EQ(std::strlen(written->text().c_str()), length);
        EXPECT_EQ(heap.gc.bytesAllocated - bytes, written->getMemorySize()) << length;
    }
    heap.kept().clear();
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, objectsBefore);
    EXPECT_EQ(heap.gc.bytesAllocated, bytesBefore);
}
