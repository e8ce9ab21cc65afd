/*
 * Copies, destroys and builds JSON trees. Copying and destruction walk the tree with a work list
 * on the heap instead of recursing, so the depth of a value does not use up the call stack. The
 * make functions set the type together with the one field that belongs to it.
 */
#include "stdlib/text/JsonValue.h"

namespace vesk::stdlib {

// Copying the child vectors directly would call this constructor again for every level. Here each
// round fills one node and queues its children. Their order in the list does not matter, since
// each pointer already names its final slot.
JsonValue::JsonValue(const JsonValue& other) {
    // Each destination container is sized once before its children are queued, so the
    // queued pointers stay valid.
    std::vector<std::pair<JsonValue*, const JsonValue*>> work{{this, &other}};
    while (!work.empty()) {
        auto [target, source] = work.back();
        work.pop_back();
        target->type = source->type;
        target->boolValue = source->boolValue;
        target->numberValue = source->numberValue;
        target->stringValue = source->stringValue;
        target->arrayValue.resize(source->arrayValue.size());
        for (size_t i = 0; i < source->arrayValue.size(); ++i)
            work.emplace_back(&target->arrayValue[i], &source->arrayValue[i]);
        target->objectValue.resize(source->objectValue.size());
        for (size_t i = 0; i < source->objectValue.size(); ++i) {
            target->objectValue[i].first = source->objectValue[i].first;
            work.emplace_back(&target->objectValue[i].second, &source->objectValue[i].second);
        }
    }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        JsonValue copy(other); // first, since `other` may lie inside this tree
        *this = std::move(copy);
    }
    return *this;
}

JsonValue::~JsonValue() {
    // This exit also ends the recursion: nodes whose containers were emptied below are destroyed
    // through here without further work.
    if (arrayValue.empty() && objectValue.empty())
        return;
    // Move every descendant container into one flat work list before it is destroyed, so a
    // value nested a million levels deep is released with constant stack.
    std::vector<JsonValue> pending;
    // Only children that have contents of their own are moved out; leaves go with clear(). The
    // move has to leave the child's containers empty, or clear() would descend into them. For
    // [[1],2], the inner [1] moves to `pending`, and clear() destroys its empty shell and the 2.
    auto takeChildren = [&pending](JsonValue& value) {
        for (JsonValue& element : value.arrayValue)
            if (!element.arrayValue.empty() || !element.objectValue.empty())
                pending.push_back(std::move(element));
        for (auto& member : value.objectValue)
            if (!member.second.arrayValue.empty() || !member.second.objectValue.empty())
                pending.push_back(std::move(member.second));
        value.arrayValue.clear();
        value.objectValue.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
        // Taken out by value before the pop, because takeChildren may grow `pending` and
        // invalidate a reference into it.
        JsonValue value = std::move(pending.back());
        pending.pop_back();
        takeChildren(value);
    }
}

JsonValue JsonValue::makeBool(bool value) {
    JsonValue result;
    result.type = JsonType::Bool;
    result.boolValue = value;
    return result;
}

JsonValue JsonValue::makeNumber(double value) {
    JsonValue result;
    result.type = JsonType::Number;
    result.numberValue = value;
    return result;
}

JsonValue JsonValue::makeString(std::string value) {
    JsonValue result;
    result.type = JsonType::String;
    result.stringValue = std::move(value);
    return result;
}

JsonValue JsonValue::makeArray(std::vector<JsonValue> elements) {
    JsonValue result;
    result.type = JsonType::Array;
    result.arrayValue = std::move(elements);
    return result;
}

// Members are stored as given, with their order and any duplicate keys kept.
JsonValue JsonValue::makeObject(std::vector<std::pair<std::string, JsonValue>> members) {
    JsonValue result;
    result.type = JsonType::Object;
    result.objectValue = std::move(members);
    return result;
}

} // namespace vesk::stdlib
