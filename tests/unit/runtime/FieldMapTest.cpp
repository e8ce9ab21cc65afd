/*
 * Checks that a field map keeps its behaviour as it grows. One test fills fresh maps of several
 * sizes and reads them back both by iteration and by name; the other overwrites, reserves and
 * inserts in a single map.
 */
#include "runtime/objects/FieldMap.h"

#include <gtest/gtest.h>

#include <string>

using namespace vesk;

namespace {
Name field(int i) { return Name("f" + std::to_string(i)); }
} // namespace

// Fields keep insertion order and values whether they sit inside the object, on the heap, or
// behind the name index built for large objects.
TEST(FieldMap, KeepsOrderAndValuesAcrossGrowth) {
    for (int total : {0, 1, 4, 5, 12, 13, 40}) {
        FieldMap fields;
        for (int i = 0; i < total; ++i) fields[field(i)] = Value::fromInt(i * 10);
        ASSERT_EQ(fields.size(), size_t(total));
        int expected = 0;
        for (const auto& [name, value] : fields) {
            EXPECT_EQ(name, field(expected));
            EXPECT_EQ(value.integer, expected * 10);
            ++expected;
        }
        // Iteration does not exercise the search by name, so the same entries are looked up one by
        // one.
        for (int i = 0; i < total; ++i) {
            ASSERT_NE(fields.find(field(i)), fields.end()) << total << " fields, field " << i;
            EXPECT_EQ(fields.find(field(i))->second.integer, i * 10);
            EXPECT_EQ(fields.count(field(i)), 1u);
        }
        EXPECT_EQ(fields.find(Name("missing")), fields.end());
        EXPECT_EQ(fields.count(Name("missing")), 0u);
    }
}

TEST(FieldMap, OverwriteDoesNotAddAndReserveKeepsEntries) {
    FieldMap fields;
    fields[Name("a")] = Value::fromInt(1);
    fields[Name("b")] = Value::fromInt(2);
    fields[Name("a")] = Value::fromInt(3);
    EXPECT_EQ(fields.size(), 2u);
    fields.reserve(100);
    EXPECT_EQ(fields.find(Name("a"))->second.integer, 3);
    EXPECT_EQ(fields.find(Name("b"))->second.integer, 2);
    // Indexing an absent name inserts it with a null value, so the size goes from 2 to 3. The
    // reference is taken after the reserve, with no insertion between it and its use.
    Value& inserted = fields[Name("c")];
    EXPECT_TRUE(inserted.isNull());
    EXPECT_EQ(fields.size(), 3u);
}
