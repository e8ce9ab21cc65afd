/*
 * Turns shapes into 16-bit check codes and back. describedCheck() looks the shape up under the
 * table's lock and adds it if new; shapeOf() shifts the slot number out of the code and reads the
 * array without locking.
 */
#include "frontend/ast/CheckedShape.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace vesk {

namespace {

constexpr size_t SHAPE_CAPACITY = size_t(1) << (16 - VALUE_CHECK_KIND_BITS);

struct ShapeTable {
    std::mutex lock; // for interning; a published shape is read without it
    std::map<std::tuple<CheckedShape::Kind, std::string, std::vector<ValueCheck>>, uint16_t> index;
    std::array<std::atomic<const CheckedShape*>, SHAPE_CAPACITY> shapes{};
    size_t count = 0;
};

ShapeTable& table() {
    static ShapeTable* made = new ShapeTable(); // lives as long as the codes written from it
    return *made;
}

} // namespace

ValueCheck describedCheck(const CheckedShape& shape) {
    ShapeTable& shapes = table();
    std::lock_guard<std::mutex> guard(shapes.lock);
    auto key = std::make_tuple(shape.kind, shape.name, shape.elements);
    auto found = shapes.index.find(key);
    size_t slot;
    if (found != shapes.index.end()) {
        slot = found->second;
    } else {
        // Tested only after the lookup failed, so shapes already in a full table still get their
        // code.
        if (shapes.count == SHAPE_CAPACITY) return ValueCheck::None;
        slot = shapes.count++;
        // The release store pairs with the acquire load in shapeOf(), so a reader without the lock
        // sees the copy fully built.
        shapes.shapes[slot].store(new CheckedShape(shape), std::memory_order_release);
        shapes.index.emplace(std::move(key), uint16_t(slot));
    }
    return ValueCheck(uint16_t(slot << VALUE_CHECK_KIND_BITS) | uint16_t(ValueCheck::Described));
}

// `check` must be a Described code made by describedCheck(): a slot not yet filled holds null.
const CheckedShape& shapeOf(ValueCheck check) {
    size_t slot = uint16_t(check) >> VALUE_CHECK_KIND_BITS;
    return *table().shapes[slot].load(std::memory_order_acquire);
}

} // namespace vesk
