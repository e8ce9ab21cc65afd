#pragma once

#include <cstddef>
#include <string>

#include "stdlib/text/JsonParser.h"

namespace vesk::editor {

// Builds the JSON tree of one incoming message with a bound on the values it keeps: a body of
// tiny values ("[0,0,0,...]") would otherwise cost some fifty times its size as a tree. Past
// the bound, values inside nested arrays and objects are read and dropped and the tree is
// marked as cut; the members of the top-level object (an id, a method, a seq) are always kept,
// up to MAX_TOP_LEVEL_MEMBERS, so a cut request can still be answered.
class BoundedTreeBuilder : public stdlib::JsonTreeBuilder {
public:
    static constexpr size_t MAX_TOP_LEVEL_MEMBERS = 64;

    explicit BoundedTreeBuilder(size_t maxValues) : maxValues(maxValues) {}

    Array beginArray() {
        ++depth;
        return stdlib::JsonTreeBuilder::beginArray();
    }
    Value endArray(Array& array) {
        --depth;
        return stdlib::JsonTreeBuilder::endArray(array);
    }
    Object beginObject() {
        ++depth;
        return stdlib::JsonTreeBuilder::beginObject();
    }
    Value endObject(Object& object) {
        --depth;
        return stdlib::JsonTreeBuilder::endObject(object);
    }
    void push(Array& array, Value&& element) {
        if (keep(array.arrayValue.size()))
            stdlib::JsonTreeBuilder::push(array, std::move(element));
    }
    void add(Object& object, std::string&& key, Value&& value) {
        if (keep(object.objectValue.size()))
            stdlib::JsonTreeBuilder::add(object, std::move(key), std::move(value));
    }

    // True when some value was dropped.
    bool cut() const { return cut_; }

private:
    bool keep(size_t siblings) {
        bool topLevel = depth == 1;
        if (topLevel ? siblings < MAX_TOP_LEVEL_MEMBERS : kept < maxValues) {
            kept += topLevel ? 0 : 1;
            return true;
        }
        cut_ = true;
        return false;
    }

    size_t maxValues;
    size_t kept = 0;
    int depth = 0;
    bool cut_ = false;
};

} // namespace vesk::editor
