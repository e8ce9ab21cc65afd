/*
 * Gives a Value its rules for equality, truth and text, chosen by tag. The tag is settled before a
 * payload is read, because debug builds abort on a read as the wrong kind. The header's inline
 * operators decide the commonest cases and come here for the rest: equality settles what it can
 * through sameScalar and walks tuples pair by pair, while text comes from formatFloat or the
 * object's own toString.
 */
#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include "runtime/objects/StringObject.h"
#include "runtime/objects/TupleObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vesk {

const std::string EMPTY_STRING;

const std::string& Value::asString() const {
    if (tag == ValueType::String && object) return static_cast<StringObject*>(object)->text();
    return EMPTY_STRING;
}

std::string_view Value::stringView() const {
    return textOf(*this);
}

// A number is false only at zero, so NaN is true. Strings go by length but objects only by their
// pointer, so an empty tuple is true.
bool Value::isTruthySlow() const {
    switch (tag) {
    case ValueType::Null: return false;
    case ValueType::Bool: return boolean;
    case ValueType::Int: return integer != 0;
    case ValueType::Float: return number != 0.0;
    case ValueType::String: return object && !static_cast<StringObject*>(object)->empty();
    case ValueType::Object: return object != nullptr;
    }
    return false;
}

namespace {

// Sets decided to false only for two different tuples; the returned false then means nothing, so
// the caller must test decided first. Int 2 equals Float 2.0, but Bool true does not equal Int 1.
bool sameScalar(const Value& a, const Value& b, bool& decided) {
    decided = true;
    if (a.tag != b.tag) {
        if (a.tag == ValueType::Int && b.tag == ValueType::Float) return double(a.integer) == b.number;
        if (a.tag == ValueType::Float && b.tag == ValueType::Int) return a.number == double(b.integer);
        return false;
    }
    switch (a.tag) {
    case ValueType::Null: return true;
    case ValueType::Bool: return a.boolean == b.boolean;
    case ValueType::Int: return a.integer == b.integer;
    case ValueType::Float: return a.number == b.number;
    case ValueType::String: return a.object == b.object || a.stringView() == b.stringView();
    case ValueType::Object:
        // Identity comes first, so a tuple holding NaN equals itself, though two separate tuples
        // holding NaN differ.
        if (a.object == b.object) return true;
        if (!a.object || !b.object) return false;
        if (a.object->kind == GcKind::Tuple && b.object->kind == GcKind::Tuple) {
            decided = false; // compared element by element by the caller
            return false;
        }
        return false;
    }
    return false;
}

} // namespace

// Tuples compare by content; nested tuples are walked with an explicit list, not recursion.
bool Value::equalsSlow(const Value& other) const {
    bool decided;
    bool result = sameScalar(*this, other, decided);
    if (decided) return result;
    std::vector<std::pair<const TupleObject*, const TupleObject*>> pending;
    pending.emplace_back(static_cast<const TupleObject*>(object), static_cast<const TupleObject*>(other.object));
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        if (a->elements.size() != b->elements.size()) return false;
        for (size_t i = 0; i < a->elements.size(); ++i) {
            bool elementDecided;
            bool equal = sameScalar(a->elements[i], b->elements[i], elementDecided);
            // An undecided pair waits its turn: for (1, (2, 3)) against (1, (2, 4)) the inner pair
            // is queued, then 3 against 4 ends the walk with false.
            if (!elementDecided)
                pending.emplace_back(static_cast<const TupleObject*>(a->elements[i].object),
                                     static_cast<const TupleObject*>(b->elements[i].object));
            else if (!equal)
                return false;
        }
    }
    return true;
}

std::string formatFloat(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The text of printf's %g (six significant digits), written by to_chars, which gives the
    // same text without going through the C library's formatter.
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string text(buffer, written.ptr);
    // 100000.0 is written as "100000" and gains ".0", while 1000000.0 is already "1e+06" and
    // stays. NaN and infinities returned earlier, or they would gain it too.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string Value::toString() const {
    switch (tag) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return boolean ? "true" : "false";
    case ValueType::Int: return std::to_string(int64_t(integer));
    case ValueType::Float: return formatFloat(number);
    case ValueType::String: return asString();
    case ValueType::Object: return object ? object->toString() : "null";
    }
    return "";
}

} // namespace vesk

#ifndef NDEBUG
namespace vesk {

// The second number is a mask of tag bits: an Int read as an object prints tag 2 and 0x31, the
// bits of Null, String and Object.
void payloadKindFault(ValueType tag, unsigned allowedTags) {
    std::fprintf(stderr, "internal error: a payload of a value tagged %u read as a kind of tags 0x%x\n", unsigned(tag),
                 allowedTags);
    std::abort();
}

void staleSpanFault(const char* container) {
    std::fprintf(stderr, "internal error: values of %s read in place after a push or cut that may have moved them\n",
                 container);
    std::abort();
}

} // namespace vesk
#endif
