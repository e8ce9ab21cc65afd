#pragma once

#include "runtime/gc/GcObject.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// One immutable byte string; String values point at it. A string made by the collector keeps
// its bytes right after the object, so the whole string is one cell of the collector's pool;
// readers still see a `const std::string&` (a read-only header over those bytes). A string
// built directly (outside the collector) owns a standard string instead.
class StringObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::String;
    explicit StringObject(std::string text);
    ~StringObject() override;

    // Texts up to this length that need no room to grow sit inside the object's header.
    static constexpr size_t SHORT_LENGTH = 15;
    static bool isShort(size_t length, size_t reportedCapacity, size_t room) {
        return length <= SHORT_LENGTH && reportedCapacity <= SHORT_LENGTH && room <= SHORT_LENGTH;
    }
    // Bytes a collected string takes, its text and terminator included (see buildInline).
    static size_t inlineBytes(size_t length, size_t reportedCapacity, size_t room) {
        if (room < length) room = length;
        return isShort(length, reportedCapacity, room) ? sizeof(StringObject) : sizeof(StringObject) + room + 1;
    }
    // The capacity a standard string reports after reserving exactly `length` bytes when
    // empty: the figure the accounting has always used for joined strings.
    static size_t reservedCapacity(size_t length) { return length <= 15 ? 15 : length < 30 ? 30 : length; }
    // Whether strings can keep their bytes inline with this standard library.
    static bool inlineSupported();
    // Builds a string in `cell` (inlineBytes(...) bytes; room at least the length) holding
    // `first` then `second`. `reportedCapacity` is the storage the accounting counts, as a
    // standard string that was built for this text would report it.
    static StringObject* buildInline(void* cell, std::string_view first, std::string_view second,
                                     size_t reportedCapacity, size_t room);
    // Appends in place when the cell has room, reporting the capacity a string joined to this
    // length would report. Only for a string nothing else can see (the evaluator proves that).
    bool tryAppend(std::string_view extra);

    void markChildren(GC&) override {}
    uint64_t getMemorySize() const override { return 56 + text().capacity(); }
    std::string toString() const override { return text(); }

    const std::string& text() const { return *reinterpret_cast<const std::string*>(storage); }

private:
    StringObject() : GcObject(KIND) {}

    bool ownsStandardString = false;
    alignas(std::string) unsigned char storage[sizeof(std::string)];
};

} // namespace vesk
