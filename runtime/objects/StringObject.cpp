#include "runtime/objects/StringObject.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace vesk {

namespace {

// The three words of a standard string with its text elsewhere: where the text is, its length
// and its capacity. Checked against the library once, before any string relies on it.
constexpr size_t SHORT_TEXT_OFFSET = 2 * sizeof(void*);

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

StringObject::~StringObject() {
    if (ownsStandardString) reinterpret_cast<std::string*>(storage)->~basic_string();
}

bool StringObject::inlineSupported() {
    static const bool supported = standardStringMatchesWords();
    return supported;
}

StringObject* StringObject::buildInline(void* cell, std::string_view first, std::string_view second,
                                        size_t reportedCapacity, size_t room) {
    auto* object = new (cell) StringObject();
    size_t length = first.size() + second.size();
    if (isShort(length, reportedCapacity, room)) {
        // Like a standard string's own short form: the text in the header's buffer.
        char* bytes = reinterpret_cast<char*>(object->storage) + SHORT_TEXT_OFFSET;
        if (!first.empty()) std::memcpy(bytes, first.data(), first.size());
        if (!second.empty()) std::memcpy(bytes + first.size(), second.data(), second.size());
        bytes[length] = '\0';
        const char* data = bytes;
        std::memcpy(object->storage, &data, sizeof data);
        std::memcpy(object->storage + sizeof data, &length, sizeof length);
        return object;
    }
    char* bytes = reinterpret_cast<char*>(cell) + sizeof(StringObject);
    if (!first.empty()) std::memcpy(bytes, first.data(), first.size());
    if (!second.empty()) std::memcpy(bytes + first.size(), second.data(), second.size());
    bytes[length] = '\0';
    StandardStringWords words{bytes, length, reportedCapacity < length ? length : reportedCapacity,
                              room < length ? length : room};
    std::memcpy(object->storage, &words, sizeof words);
    return object;
}

bool StringObject::tryAppend(std::string_view extra) {
    if (ownsStandardString) return false;
    StandardStringWords words;
    std::memcpy(&words, storage, sizeof words);
    if (words.data == reinterpret_cast<const char*>(storage) + SHORT_TEXT_OFFSET) return false;
    size_t length = words.size + extra.size();
    if (length > words.room) return false;
    char* bytes = reinterpret_cast<char*>(this) + sizeof(StringObject);
    std::memcpy(bytes + words.size, extra.data(), extra.size());
    bytes[length] = '\0';
    words.size = length;
    size_t capacity = reservedCapacity(length);
    if (capacity > words.capacity) words.capacity = capacity;
    std::memcpy(storage, &words, sizeof words);
    return true;
}

} // namespace vesk
