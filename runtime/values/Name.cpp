/*
 * Keeps one Entry for each distinct text in a process-wide table behind a mutex, and hands out its
 * address, which is what names compare.
 */
#include "runtime/values/Name.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace vesk {

namespace {

struct InternTable {
    std::mutex mutex;
    std::unordered_map<std::string_view, std::unique_ptr<Name::Entry>> entries;
};

InternTable& table() {
    static InternTable* instance = new InternTable(); // lives until exit, reachable through the static
    return *instance;
}

} // namespace

const Name::Entry* Name::intern(std::string_view text) {
    InternTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.entries.find(text);
    if (found != t.entries.end()) return found->second.get();
    auto entry = std::make_unique<Entry>(Entry{std::string(text), std::hash<std::string_view>()(text)});
    const Entry* result = entry.get();
    // The key views the entry's own text, since the caller's may die first; the entry stays put on
    // the heap when the map rehashes.
    t.entries.emplace(std::string_view(result->text), std::move(entry));
    return result;
}

const Name::Entry* Name::emptyEntry() {
    static const Entry* entry = intern("");
    return entry;
}

} // namespace vesk
