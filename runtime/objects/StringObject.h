#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/objects/StackTraceText.h"
#include "runtime/values/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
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
    ~StringObject() override {
        if (ownsStandardString) reinterpret_cast<std::string*>(storage)->~basic_string();
    }

    // Texts up to this length that need no room to grow sit inside the object's header.
    static constexpr size_t SHORT_LENGTH = 15;
    // Where a standard string keeps a short text: after its two first words.
    static constexpr size_t SHORT_TEXT_OFFSET = 2 * sizeof(void*);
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
    // Whether strings can keep their bytes inline with this standard library: probed once, at
    // start-up (a string made before that keeps a standard string, which every path reads too).
    static bool inlineSupported() { return inlineLayout; }
    // Builds a string in `cell` (inlineBytes(...) bytes; room at least the length) holding
    // `first` then `second`. `reportedCapacity` is the storage the accounting counts, as a
    // standard string that was built for this text would report it.
    static StringObject* buildInline(void* cell, std::string_view first, std::string_view second,
                                     size_t reportedCapacity, size_t room) {
        char* bytes = nullptr;
        StringObject* object = buildBlank(cell, first.size() + second.size(), reportedCapacity, room, bytes);
        if (!first.empty()) std::memcpy(bytes, first.data(), first.size());
        if (!second.empty()) std::memcpy(bytes + first.size(), second.data(), second.size());
        return object;
    }
    // Bytes accounted to a string made by buildShort: the object and the capacity a standard
    // string reports for a text in its own buffer.
    static constexpr uint64_t SHORT_ACCOUNTED = 56 + SHORT_LENGTH;
    // Builds in `cell` (sizeof(StringObject)) a string holding `text`, at most SHORT_LENGTH
    // bytes, in its header: the commonest string made (a word, a field, a piece of a split),
    // copied without a call.
    static StringObject* buildShort(void* cell, std::string_view text) {
        char* bytes = nullptr;
        StringObject* object = buildShortBlank(cell, text.size(), bytes);
        copyShort(bytes, text.data(), text.size());
        return object;
    }
    // The same with `length` bytes (at most SHORT_LENGTH) left for the caller to write at `bytes`.
    static StringObject* buildShortBlank(void* cell, size_t length, char*& bytes) {
        auto* object = new (cell) StringObject();
        bytes = reinterpret_cast<char*>(object->storage) + SHORT_TEXT_OFFSET;
        bytes[length] = '\0';
        const char* data = bytes;
        std::memcpy(object->storage, &data, sizeof data);
        std::memcpy(object->storage + sizeof data, &length, sizeof length);
        return object;
    }
    // The same with `length` bytes of text left for the caller to write at `bytes`. Inline, as
    // every string made goes through it.
    static StringObject* buildBlank(void* cell, size_t length, size_t reportedCapacity, size_t room, char*& bytes) {
        // Like a standard string's own short form: the text in the header's buffer.
        if (isShort(length, reportedCapacity, room)) return buildShortBlank(cell, length, bytes);
        auto* object = new (cell) StringObject();
        bytes = reinterpret_cast<char*>(cell) + sizeof(StringObject);
        bytes[length] = '\0';
        Words words{bytes, length, reportedCapacity < length ? length : reportedCapacity, room < length ? length : room};
        std::memcpy(object->storage, &words, sizeof words);
        return object;
    }

    // Strings joined by appends share one growing buffer. The first string of such a buffer
    // (its owner) holds it in its own cell, after a GrowHeader; later strings (views) point
    // into it, each with its own length. A join appends in place, with no copy of the text so
    // far, when its left string is the newest holder of the buffer (its length is the bytes in
    // use) and room is left; older holders keep their length, so their text never changes.
    struct GrowHeader {
        size_t used;
        size_t room;
    };
    // Bytes the cell of an owner with `room` bytes of text takes.
    static size_t ownerBytes(size_t room) { return sizeof(StringObject) + sizeof(GrowHeader) + room + 1; }
    // Builds in `cell` (ownerBytes(room)) an owner holding `first`, `second` then `third`.
    static StringObject* buildOwner(void* cell, std::string_view first, std::string_view second, size_t room,
                                    std::string_view third = {});
    // The owner whose buffer this string can be extended in by `extra` bytes, or null. Inline:
    // every append of a loop asks it.
    StringObject* extensibleOwner(size_t extra) const {
        if (sharing == Sharing::None || sharing == Sharing::Trace || ownsStandardString) return nullptr;
        Words own = words();
        StringObject* owner = sharing == Sharing::Owner ? const_cast<StringObject*>(this) : ownerOfBytes(own.data);
        const GrowHeader& header = owner->growHeader();
        return own.size == header.used && extra <= header.room - header.used ? owner : nullptr;
    }
    // Builds in `cell` (sizeof(StringObject)) a view of `owner`'s buffer that holds this
    // string's text followed by `extra`, writing `extra` into the buffer. `owner` comes from
    // this string's extensibleOwner(extra.size()).
    StringObject* buildExtension(void* cell, StringObject& owner, std::string_view extra) const {
        GrowHeader& header = owner.growHeader();
        char* bytes = reinterpret_cast<char*>(&owner) + sizeof(StringObject) + sizeof(GrowHeader);
        // `extra` may be this very buffer's text: it lies below `used`, where nothing is written.
        // The commonest appends (a separator, a word) are copied without a call.
        if (extra.size() <= 2 * sizeof(uint64_t)) [[likely]] copyShort(bytes + header.used, extra.data(), extra.size());
        else std::memcpy(bytes + header.used, extra.data(), extra.size());
        header.used += extra.size();
        bytes[header.used] = '\0';
        auto* view = new (cell) StringObject();
        view->sharing = Sharing::View;
        Words made{bytes, header.used, header.used, 0};
        std::memcpy(view->storage, &made, sizeof made);
        return view;
    }
    // The same with `extra` then `more` written (either may be this very buffer's text too).
    StringObject* buildExtension(void* cell, StringObject& owner, std::string_view extra, std::string_view more) const {
        GrowHeader& header = owner.growHeader();
        char* bytes = reinterpret_cast<char*>(&owner) + sizeof(StringObject) + sizeof(GrowHeader);
        if (!extra.empty()) std::memcpy(bytes + header.used, extra.data(), extra.size());
        header.used += extra.size();
        return buildExtension(cell, owner, more);
    }
    // The owner of the buffer a view reads, or null for any other string.
    StringObject* viewedOwner() const {
        return sharing == Sharing::View && !ownsStandardString ? ownerOfBytes(words().data) : nullptr;
    }

    // A stack trace whose text is written on its first read: a throw keeps the frames (names
    // and places, no text), and most traces are never read. Every reader goes through text() or
    // view(), which write it then, so none sees anything but the finished text. The cell
    // (traceBytes(count)) holds the frames after the object; their names are interned, so they
    // keep nothing of the collector's alive.
    static size_t traceBytes(size_t frameCount) {
        return sizeof(StringObject) + sizeof(TraceHeader) + frameCount * sizeof(TraceFrame);
    }
    // Builds in `cell` a trace of the frames [first, last) (at least one), innermost last;
    // `Frame` has the members of TraceFrame.
    template <typename Frame> static StringObject* buildTrace(void* cell, const Frame* first, const Frame* last) {
        StringObject* object = startTrace(cell, size_t(last - first));
        auto* frames = const_cast<TraceFrame*>(object->traceFrames());
        for (; first != last; ++first)
            new (frames++) TraceFrame{first->functionName, first->fileName, first->line, first->column};
        return object;
    }

    void markChildren(GC& gc) override;
    // What a view of a growing buffer is accounted: itself only.
    static constexpr uint64_t VIEW_ACCOUNTED = 56;
    // Fixed for the string's life, so the collector's accounting balances: an owner counts its
    // buffer, a view only itself.
    uint64_t getMemorySize() const override {
        switch (sharing) {
        case Sharing::Owner: return 56 + growHeader().room;
        case Sharing::View: return VIEW_ACCOUNTED;
        case Sharing::Trace: return 56 + traceHeader().count * TRACE_BYTES_PER_FRAME;
        default: return 56 + reinterpret_cast<const std::string*>(storage)->capacity();
        }
    }
    // getMemorySize for the sweep: the commonest strings (text in their own cell, or a view)
    // answered before the rarer kinds.
    uint64_t sweptSize() const {
        if (sharing == Sharing::None) [[likely]] return 56 + reinterpret_cast<const std::string*>(storage)->capacity();
        if (sharing == Sharing::View) return VIEW_ACCOUNTED;
        return getMemorySize();
    }
    std::string toString() const override { return text(); }

    // The text, read in place even when a newer holder wrote past its end (no copy is taken):
    // for readers that need no terminator.
    std::string_view view() const {
        if (sharing == Sharing::Trace) [[unlikely]] return writtenTrace();
        const auto& standard = *reinterpret_cast<const std::string*>(storage);
        return {standard.data(), standard.size()};
    }

    // Whether the text is empty; a trace answers without writing its text.
    bool empty() const { return sharing == Sharing::Trace ? traceHeader().count == 0 : view().empty(); }

    // A holder that a newer one outgrew lost its terminator to the newer bytes: it takes a
    // copy of its own text on the first read, so every reader sees a terminated string. A trace
    // not written yet reads as such a holder (see buildTrace), so it costs this test nothing.
    const std::string& text() const {
        const auto& standard = *reinterpret_cast<const std::string*>(storage);
        if (sharing != Sharing::None && !ownsStandardString && standard.data()[standard.size()] != '\0') [[unlikely]]
            return detach();
        return standard;
    }

private:
    static const bool inlineLayout;
    // Copies `length` (at most 16) bytes by two overlapping loads of the widest size that fits,
    // reading and writing nothing outside the `length` bytes.
    static void copyShort(char* out, const char* in, size_t length) {
        if (length >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, in, 8);
            std::memcpy(&tail, in + length - 8, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + length - 8, &tail, 8);
        } else if (length >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, in, 4);
            std::memcpy(&tail, in + length - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + length - 4, &tail, 4);
        } else if (length) {
            out[0] = in[0];
            out[length / 2] = in[length / 2];
            out[length - 1] = in[length - 1];
        }
    }
    StringObject() : GcObject(KIND) {}

    enum class Sharing : uint8_t { None, Owner, View, Trace };
    struct Words {
        const char* data;
        size_t size;
        size_t capacity;
        size_t spare;
    };
    Words words() const {
        Words result;
        std::memcpy(&result, storage, sizeof result);
        return result;
    }
    static StringObject* ownerOfBytes(const char* bytes) {
        return reinterpret_cast<StringObject*>(const_cast<char*>(bytes) - sizeof(GrowHeader) - sizeof(StringObject));
    }
    GrowHeader& growHeader() const {
        return *reinterpret_cast<GrowHeader*>(reinterpret_cast<char*>(const_cast<StringObject*>(this)) + sizeof(StringObject));
    }
    const std::string& detach() const;

    static StringObject* startTrace(void* cell, size_t frameCount);
    struct TraceHeader {
        size_t count;
    };
    // Accounted per frame of a trace: the frame and about the text it becomes, so the figure
    // stays the same once the text is written.
    static constexpr size_t TRACE_BYTES_PER_FRAME = sizeof(TraceFrame) + 48;
    TraceHeader& traceHeader() const {
        return *reinterpret_cast<TraceHeader*>(reinterpret_cast<char*>(const_cast<StringObject*>(this)) + sizeof(StringObject));
    }
    const TraceFrame* traceFrames() const {
        return reinterpret_cast<const TraceFrame*>(reinterpret_cast<const char*>(this) + sizeof(StringObject) + sizeof(TraceHeader));
    }
    // The text of a trace, written on the first call.
    const std::string& writtenTrace() const;

    mutable bool ownsStandardString = false;
    Sharing sharing = Sharing::None;
    alignas(std::string) mutable unsigned char storage[sizeof(std::string)];
};

// Value::stringView made inline where strings are known: the text of a string value, empty for
// any other value.
inline std::string_view textOf(const Value& value) {
    if (value.tag == ValueType::String && value.object) return static_cast<const StringObject*>(value.object)->view();
    return {};
}

} // namespace vesk
