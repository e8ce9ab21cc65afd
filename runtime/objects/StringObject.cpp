#include "runtime/objects/StringObject.h"

#include "runtime/gc/GC.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace vesk {

namespace {

// The three words of a standard string with its text elsewhere: where the text is, its length
// and its capacity. Checked against the library once, before any string relies on it.
constexpr size_t SHORT_TEXT_OFFSET = StringObject::SHORT_TEXT_OFFSET;

struct StandardStringWords {
    const char* data;
    size_t size;
    size_t capacity;
    size_t room; // bytes the cell holds for text of a collected string
};

bool standardStringMatchesWords() {
    if (sizeof(std::string) != sizeof(StandardStringWords)) return false;
    std::string probe(40, 'q');
    probe.reserve(77);
    StandardStringWords words;
    std::memcpy(static_cast<void*>(&words), static_cast<const void*>(&probe), sizeof words);
    if (words.data != probe.data() || words.size != 40 || words.capacity != probe.capacity()) return false;
    // A short text sits in the header's own buffer, after the two first words.
    std::string shortProbe("ab");
    std::memcpy(static_cast<void*>(&words), static_cast<const void*>(&shortProbe), sizeof words);
    return words.data == reinterpret_cast<const char*>(&shortProbe) + SHORT_TEXT_OFFSET && words.size == 2 &&
           shortProbe.capacity() == StringObject::SHORT_LENGTH;
}

} // namespace

StringObject::StringObject(std::string text) : GcObject(KIND), ownsStandardString(true) {
    new (storage) std::string(std::move(text));
}

const bool StringObject::inlineLayout = standardStringMatchesWords();

StringObject* StringObject::buildOwner(void* cell, std::string_view first, std::string_view second, size_t room,
                                       std::string_view third) {
    auto* object = new (cell) StringObject();
    object->sharing = Sharing::Owner;
    size_t length = first.size() + second.size() + third.size();
    char* bytes = reinterpret_cast<char*>(cell) + sizeof(StringObject) + sizeof(GrowHeader);
    if (!first.empty()) std::memcpy(bytes, first.data(), first.size());
    if (!second.empty()) std::memcpy(bytes + first.size(), second.data(), second.size());
    if (!third.empty()) std::memcpy(bytes + first.size() + second.size(), third.data(), third.size());
    bytes[length] = '\0';
    object->growHeader() = {length, room};
    Words words{bytes, length, room, 0};
    std::memcpy(object->storage, &words, sizeof words);
    return object;
}

namespace {

// What the header of a trace not written yet holds: no text, and in place of a terminator a
// byte that is not one, so text() takes the slow way, which writes the trace.
const char UNWRITTEN_TRACE[1] = {'?'};

} // namespace

StringObject* StringObject::startTrace(void* cell, size_t frameCount) {
    auto* object = new (cell) StringObject();
    object->sharing = Sharing::Trace;
    object->traceHeader().count = frameCount;
    Words words{UNWRITTEN_TRACE, 0, 0, 0};
    std::memcpy(object->storage, &words, sizeof words);
    return object;
}

const std::string& StringObject::writtenTrace() const {
    if (!ownsStandardString) {
        const TraceFrame* frames = traceFrames();
        new (storage) std::string(traceText(frames, frames + traceHeader().count));
        ownsStandardString = true;
    }
    return *reinterpret_cast<const std::string*>(storage);
}

const std::string& StringObject::detach() const {
    if (sharing == Sharing::Trace) return writtenTrace();
    Words own = words();
    new (storage) std::string(own.data, own.size);
    ownsStandardString = true;
    return *reinterpret_cast<const std::string*>(storage);
}

void StringObject::markChildren(GC& gc) {
    if (StringObject* owner = viewedOwner()) gc.markObject(owner);
}

} // namespace vesk
