/*
 * Tests the collector's bookkeeping: what it counts as allocated, when an allocation starts a
 * collection, and which objects outlive one. An object survives by being reachable from a Value
 * whose address is in `roots`. Tests that allocate from the collector turn stress mode off first,
 * so the counts they check are not disturbed by extra collections. The last test checks object
 * sizes on their own, without a collector.
 */
#include "runtime/environment/Environment.h"
#include "runtime/gc/GC.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/objects/StringObject.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(GC, StartsEmpty) {
    GC gc;
    EXPECT_EQ(gc.threshold, 1048576u);
    EXPECT_EQ(gc.bytesAllocated, 0u);
    EXPECT_EQ(gc.objectCount, 0u);
}

TEST(GC, AccountsSizesAndCollectsCycles) {
    GC gc;
    gc.stressMode = false;
    auto* a = gc.allocate<ClassInstanceObject>(Name("Node"));
    auto* b = gc.allocate<ClassInstanceObject>(Name("Node"));
    a->setField("other", Value(b));
    b->setField("other", Value(a));
    // Each instance counts 112 bytes when allocated, which makes 224. Its one field adds 48 by the
    // time it is freed, so the collection reports 2 * 160 = 320, and the count stops at zero
    // instead of wrapping around.
    EXPECT_EQ(gc.bytesAllocated, 224u); // grown fields are not added to the visible count
    EXPECT_EQ(gc.collect(), 320u);
    EXPECT_EQ(gc.objectCount, 0u);
    EXPECT_EQ(gc.bytesAllocated, 0u);
}

TEST(GC, KeepsRootsAndClearsMarks) {
    GC gc;
    gc.stressMode = false;
    Value root(gc.allocate<StringObject>(std::string("abc")));
    gc.roots.push_back(&root);
    // 56 bytes plus the string's capacity, which is 15 here for short text held inline, not its
    // length of 3.
    EXPECT_EQ(gc.bytesAllocated, 71u);
    EXPECT_EQ(gc.collect(), 0u);
    EXPECT_FALSE(root.object->marked);
    EXPECT_EQ(gc.collect(), 0u);
    EXPECT_EQ(gc.threshold, 1048576u);
}

TEST(GC, GrownArraySubtractsItsCurrentSizeButNeverBelowZero) {
    GC gc;
    gc.stressMode = false;
    auto* array = gc.allocate<ArrayObject>();
    EXPECT_EQ(gc.bytesAllocated, 48u);
    array->elements.reserve(1000);
    // 48 bytes for the array and 16 for each reserved slot: 48 + 1000 * 16. Capacity counts even
    // though no element was added.
    EXPECT_EQ(gc.collect(), 16048u);
    EXPECT_EQ(gc.bytesAllocated, 0u);
}

TEST(GC, MillionElementChainMarksWithoutRecursion) {
    GC gc;
    gc.stressMode = false;
    Value head;
    gc.roots.push_back(&head);
    for (int i = 0; i < 1000000; ++i) {
        auto* node = gc.allocate<ClassInstanceObject>(Name("Node"));
        // The new node takes the old head before `head` moves on to it, so the whole chain hangs
        // from one root whenever an allocation collects.
        node->setField("next", head);
        head = Value(node);
    }
    gc.collect();
    EXPECT_EQ(gc.objectCount, 1000000u);
    head = Value();
    gc.collect();
    EXPECT_EQ(gc.objectCount, 0u);
}

TEST(GC, GrowthAfterAllocationTriggersCollection) {
    GC gc;
    gc.stressMode = false;
    auto* array = gc.allocate<ArrayObject>();
    (void)array;
    uint64_t before = gc.collections;
    // Twice the starting threshold, so the small string allocated next is not what brings the
    // collection about.
    gc.noteGrowth(2 * 1048576);
    gc.allocate<StringObject>(std::string("x"));
    EXPECT_EQ(gc.collections, before + 1);
}

TEST(GC, AllocationAtExactlyThresholdDoesNotCollect) {
    GC gc;
    gc.stressMode = false;
    // The check comes before the new object is counted and needs more than the threshold: the
    // first string passes at equality and pushes the count over, and the second one collects.
    gc.bytesAllocated = gc.threshold;
    gc.allocate<StringObject>(std::string("x"));
    EXPECT_EQ(gc.collections, 0u);
    gc.allocate<StringObject>(std::string("y"));
    EXPECT_EQ(gc.collections, 1u);
}

TEST(GC, FreeAllKeepsThreshold) {
    GC gc;
    gc.stressMode = false;
    gc.threshold = 5000000;
    Value root(gc.allocate<ArrayObject>());
    gc.roots.push_back(&root);
    gc.freeAll();
    EXPECT_EQ(gc.objectCount, 0u);
    EXPECT_EQ(gc.threshold, 5000000u);
    // `root` still points at the freed array and is destroyed before `gc`, so the collector must
    // not keep its address.
    gc.roots.clear();
}

TEST(ObjectSizes, AsAccounted) {
    StringObject longText(std::string(100, 'x'));
    EXPECT_EQ(longText.getMemorySize(), 56 + longText.text().capacity());
    ArrayObject four;
    four.elements.reserve(4);
    EXPECT_EQ(four.getMemorySize(), 112u);
    ClassInstanceObject two(Name("P"));
    two.setField("a", Value());
    two.setField("b", Value());
    // 112 bytes plus 48 for each of the two fields.
    EXPECT_EQ(two.getMemorySize(), 208u);
    NativeFunctionObject native(Name("f"), [](const std::vector<Value>&) { return Value(); });
    EXPECT_EQ(native.getMemorySize(), 88u);
    EXPECT_EQ(native.toString(), "<native function f>");
    EXPECT_TRUE(two.hasField("a"));
    // A missing field and a field holding null both read as null; only hasField tells them apart.
    EXPECT_TRUE(two.getField("zz").isNull());
    EXPECT_FALSE(two.hasField("zz"));
}
