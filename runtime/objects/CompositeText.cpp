#include "runtime/objects/CompositeText.h"

#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/TupleObject.h"

#include <unordered_set>
#include <vector>

namespace vesk {

namespace {

const std::vector<Value>* elementsOf(const GcObject* object) {
    if (auto* array = object->as<ArrayObject>()) return &array->elements;
    if (auto* tuple = object->as<TupleObject>()) return &tuple->elements;
    return nullptr;
}

struct Frame {
    const GcObject* object;
    size_t index;
};

} // namespace

std::string compositeText(const GcObject* root) {
    std::string out;
    std::vector<Frame> stack;
    std::unordered_set<const GcObject*> open;
    auto enter = [&](const GcObject* object) {
        out += object->kind == GcKind::Tuple ? '(' : '[';
        open.insert(object);
        stack.push_back({object, 0});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::vector<Value>& elements = *elementsOf(frame.object);
        if (frame.index >= elements.size()) {
            out += frame.object->kind == GcKind::Tuple ? ')' : ']';
            open.erase(frame.object);
            stack.pop_back();
            continue;
        }
        if (frame.index > 0) out += ", ";
        const Value element = elements[frame.index++];
        if (element.tag == ValueType::String) {
            out += '"';
            out += element.asString();
            out += '"';
        } else if (element.isHeap() && elementsOf(element.object)) {
            if (open.count(element.object))
                out += element.object->kind == GcKind::Tuple ? "(...)" : "[...]";
            else
                enter(element.object); // invalidates `frame`
        } else {
            out += element.toString();
        }
    }
    return out;
}

} // namespace vesk
