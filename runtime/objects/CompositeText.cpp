/*
 * Writes nested arrays and tuples as text with a stack of its own instead of recursion, so deep
 * nesting cannot exhaust the call stack. Each frame remembers the next element to write, and a set
 * of the containers still being written stops cycles.
 */
#include "runtime/objects/CompositeText.h"

#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/TupleObject.h"

#include <unordered_set>
#include <vector>

namespace vesk {

namespace {

// The elements of an array or a tuple; nothing is allocated while the text is written, so
// the view stays good.
bool elementsOf(const GcObject* object, ValueSpan& elements) {
    if (auto* array = object->as<ArrayObject>()) elements = ValueSpan(array->elements);
    else if (auto* tuple = object->as<TupleObject>()) elements = tuple->elements;
    else return false;
    return true;
}

struct Frame {
    const GcObject* object;
    size_t index;
};

} // namespace

std::string compositeText(const GcObject* root) {
    std::string out;
    std::vector<Frame> stack;
    // Holds just the containers on the stack. An array `a` whose one element is itself gives
    // [[...]], while a container that appears twice side by side is written in full both times,
    // since closing it takes it out.
    std::unordered_set<const GcObject*> open;
    auto enter = [&](const GcObject* object) {
        out += object->kind == GcKind::Tuple ? '(' : '[';
        open.insert(object);
        stack.push_back({object, 0});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        ValueSpan elements;
        // The result can be ignored for nested containers, which were entered only after
        // elementsOf accepted them; the root must be an array or a tuple too.
        elementsOf(frame.object, elements);
        if (frame.index >= elements.size()) {
            out += frame.object->kind == GcKind::Tuple ? ')' : ']';
            open.erase(frame.object);
            stack.pop_back();
            continue;
        }
        if (frame.index > 0) out += ", ";
        // The index moves on before a nested container is entered, so its parent resumes at the
        // following element once the inner frame is popped.
        const Value element = elements[frame.index++];
        if (element.tag == ValueType::String) {
            out += '"';
            out += element.asString();
            out += '"';
        } else if (ValueSpan inner; element.isHeap() && elementsOf(element.object, inner)) {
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
