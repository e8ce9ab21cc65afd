/*
 * Looks a name's string up in a small hash-indexed table, then in the map, and makes it only when
 * both miss.
 */
#include "runtime/interpreter/NameStrings.h"

#include "runtime/interpreter/InterpreterInline.h"

namespace vesk {

Value NameStrings::of(Interpreter& interp, Name name) {
    // Hashes 5 and 21 share slot 5; the later name simply replaces the earlier, which the map
    // still holds.
    Recent& recent = recents[name.hash() % RECENT];
    if (recent.name == name.entry()) return recent.text;
    auto found = strings.find(name);
    if (found != strings.end()) {
        recent = {name.entry(), found->second};
        return found->second;
    }
    Value text = interp.makeString(name.str());
    // Once 256 names are kept, a new name's string is returned unpinned and made again on its next
    // use.
    if (strings.size() < LIMIT) {
        interp.pin(text);
        strings.emplace(name, text);
        recent = {name.entry(), text};
    }
    return text;
}

} // namespace vesk
