// Values that reach typed places the checker could not prove: converted or refused.
#include "frontend/ast/CheckedShape.h"
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/CheckedClassNames.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ScriptTypeName.h"
#include "runtime/objects/TupleObject.h"

namespace vesk {

namespace {

// The check each element of an array check asks for; None for any other check.
ValueCheck elementCheck(ValueCheck check) {
    switch (check) {
    case ValueCheck::IntArray: return ValueCheck::Int;
    case ValueCheck::FloatArray: return ValueCheck::Float;
    case ValueCheck::StringArray: return ValueCheck::String;
    case ValueCheck::BooleanArray: return ValueCheck::Boolean;
    case ValueCheck::IntArrayArray: return ValueCheck::IntArray;
    case ValueCheck::FloatArrayArray: return ValueCheck::FloatArray;
    case ValueCheck::StringArrayArray: return ValueCheck::StringArray;
    case ValueCheck::BooleanArrayArray: return ValueCheck::BooleanArray;
    default: break;
    }
    if (!isDescribed(check)) return ValueCheck::None;
    const CheckedShape& shape = shapeOf(check);
    return shape.kind == CheckedShape::Kind::Array ? shape.elements.front() : ValueCheck::None;
}

std::string checkedTypeName(ValueCheck check) {
    switch (check) {
    case ValueCheck::Int: return "int";
    case ValueCheck::Float: return "float";
    case ValueCheck::String: return "string";
    case ValueCheck::Boolean: return "Boolean";
    case ValueCheck::None: return "any";
    default: break;
    }
    if (isDescribed(check)) return shapeOf(check).name;
    return checkedTypeName(elementCheck(check)) + "[]";
}

bool fits(const Value& value, ValueCheck check, bool converts);

// A check of one kind of scalar: its elements pass by their tag, or an Int converted to float.
bool isPrimitive(ValueCheck check) {
    return check == ValueCheck::Int || check == ValueCheck::Float || check == ValueCheck::String ||
           check == ValueCheck::Boolean;
}

// Whether an array can be held as one whose elements pass `element`: it already is, or it has
// no element kind yet and every element passes (an Int where a float is due counts, converted
// when the array is settled).
bool arrayFits(const ArrayObject& array, ValueCheck element) {
    if (array.elementCheck == element) return true;
    if (array.elementCheck != ValueCheck::None) return false;
    if (isPrimitive(element)) {
        // Tested in place: a long array of words or numbers costs a tag test per element.
        for (const Value& item : array.elements)
            if (!fitsAsIs(item, element) && !(element == ValueCheck::Float && item.tag == ValueType::Int)) return false;
        return true;
    }
    for (const Value& item : array.elements)
        if (!fits(item, element, true)) return false;
    return true;
}

// Whether a value can be held where `check` is due; nothing is changed. `converts`: an Int
// passes a float check (converted when settled), as it does at a variable or in an array; a
// tuple's elements must be of their kind already, as its static type says.
bool fits(const Value& value, ValueCheck check, bool converts) {
    if (fitsAsIs(value, check)) return true;
    if (check == ValueCheck::Float && value.tag == ValueType::Int) return converts;
    if (ValueCheck element = elementCheck(check); element != ValueCheck::None) {
        auto* array = value.as<ArrayObject>();
        return array && arrayFits(*array, element);
    }
    if (!isDescribed(check)) return false;
    const CheckedShape& shape = shapeOf(check);
    if (shape.kind == CheckedShape::Kind::Class) {
        auto* instance = value.as<ClassInstanceObject>();
        return instance && instance->className.str() == shape.name;
    }
    auto* tuple = value.as<TupleObject>();
    if (!tuple || tuple->elements.size() != shape.elements.size()) return false;
    for (size_t i = 0; i < shape.elements.size(); ++i)
        if (!fits(tuple->elements[i], shape.elements[i], false)) return false;
    return true;
}

// Whether a value passes `check` with nothing to convert or settle: an array already held as
// its element kind, an instance of the class, a tuple of the length whose elements all pass so.
// Such a value is admitted as it is, as fits and settle would leave it.
bool fitsUnchanged(const Value& value, ValueCheck check) {
    if (fitsAsIs(value, check)) return true;
    if (!isDescribed(check)) {
        ValueCheck element = elementCheck(check);
        auto* array = element != ValueCheck::None ? value.as<ArrayObject>() : nullptr;
        return array && array->elementCheck == element;
    }
    const CheckedShape& shape = shapeOf(check);
    switch (shape.kind) {
    case CheckedShape::Kind::Class: {
        auto* instance = value.as<ClassInstanceObject>();
        return instance && instance->className.entry() == CheckedClassNames::of(check);
    }
    case CheckedShape::Kind::Tuple: {
        auto* tuple = value.as<TupleObject>();
        if (!tuple) return false;
        if (tuple->admittedAs == check) return true;
        if (tuple->elements.size() != shape.elements.size()) return false;
        // Arrays keep the element kind they were settled to and instances their class; only
        // an inner tuple can change without this one seeing it.
        bool lasting = true;
        for (size_t i = 0; i < shape.elements.size(); ++i) {
            if (!fitsUnchanged(tuple->elements[i], shape.elements[i])) return false;
            if (isDescribed(shape.elements[i]) && shapeOf(shape.elements[i]).kind == CheckedShape::Kind::Tuple)
                lasting = false;
        }
        if (lasting) tuple->admittedAs = check;
        return true;
    }
    case CheckedShape::Kind::Array: {
        auto* array = value.as<ArrayObject>();
        return array && array->elementCheck == shape.elements.front();
    }
    }
    return false;
}

void settle(Value& value, ValueCheck check);

// An array that fits is held as one of its element kind from now on, its Int elements of a
// float array converted where they stand.
void settleArray(ArrayObject& array, ValueCheck element) {
    if (array.elementCheck == element) return;
    if (element == ValueCheck::Float) {
        for (Value& item : array.elements)
            if (item.tag == ValueType::Int) item = Value::fromFloat(double(item.integer));
    } else if (!isPrimitive(element)) {
        // Ints, strings and Booleans stay as they are; arrays and tuples are settled inside.
        for (Value& item : array.elements) settle(item, element);
    }
    array.elementCheck = element;
}

// Puts a value that fits `check` in the form the place reads: see settleArray; a tuple's
// arrays are settled the same way.
void settle(Value& value, ValueCheck check) {
    if (check == ValueCheck::Float && value.tag == ValueType::Int) {
        value = Value::fromFloat(double(value.integer));
        return;
    }
    if (ValueCheck element = elementCheck(check); element != ValueCheck::None) {
        if (auto* array = value.as<ArrayObject>()) settleArray(*array, element);
        return;
    }
    if (!isDescribed(check) || shapeOf(check).kind != CheckedShape::Kind::Tuple) return;
    if (auto* tuple = value.as<TupleObject>())
        for (size_t i = 0; i < tuple->elements.size(); ++i) settle(tuple->elements[i], shapeOf(check).elements[i]);
}

// What a refused value is, for the message: an untyped array by its first element that does
// not pass, an array held as another kind by that kind.
std::string refusedValue(const Value& value, ValueCheck check) {
    ValueCheck element = elementCheck(check);
    auto* array = element != ValueCheck::None ? value.as<ArrayObject>() : nullptr;
    if (!array) return "value of type '" + messageTypeName(value) + "'";
    // Held elsewhere as another kind of array: converting its elements here would change
    // what those holders read.
    if (array->elementCheck != ValueCheck::None)
        return "value of type '" + checkedTypeName(array->elementCheck) + "[]'";
    for (const Value& item : array->elements)
        if (!fits(item, element, true)) return "an array holding a value of type '" + messageTypeName(item) + "'";
    return "value of type 'Array'";
}

} // namespace

Value Interpreter::admitOtherwise(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                                  const std::string& name) {
    if (check == ValueCheck::Float && value.tag == ValueType::Int) return Value::fromFloat(double(value.integer));
    if (!value.isHeap()) return admitSlowly(value, check, location, what, name);
    // An array already held as one of this element type: every call passing it comes here.
    if (auto* array = value.as<ArrayObject>(); array && array->elementCheck == elementCheck(check) &&
                                               array->elementCheck != ValueCheck::None) [[likely]]
        return value;
    // An array no typed place held yet whose elements are all of the int, string or Boolean
    // kind due (a split's pieces, a literal of words): a tag test per element, and it is held
    // as that kind from now on, as admitSlowly would settle it.
    if (auto* array = value.as<ArrayObject>(); array && array->elementCheck == ValueCheck::None && fastPaths) {
        ValueCheck element = elementCheck(check);
        if (element == ValueCheck::Int || element == ValueCheck::String || element == ValueCheck::Boolean) {
            bool allFit = true;
            for (const Value& item : array->elements)
                if (!fitsAsIs(item, element)) {
                    allFit = false;
                    break;
                }
            if (allFit) {
                array->elementCheck = element;
                return value;
            }
        }
    }
    // An instance of the class, a tuple of the kinds: every call passing one comes here.
    if (fastPaths && fitsUnchanged(value, check)) return value;
    return admitSlowly(value, check, location, what, name);
}

Value Interpreter::admitSlowly(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                               const std::string& name) {
    if (fits(value, check, true)) {
        settle(value, check);
        return value;
    }
    std::string place = what;
    if (!name.empty()) place += " '" + name + "'";
    runtimeError("E0012",
                 "type mismatch: cannot assign " + refusedValue(value, check) + " to " + place + " of type '" +
                     checkedTypeName(check) + "'",
                 location);
    return Value();
}

void Interpreter::admitArguments(const std::vector<ValueCheck>& checks, const std::vector<Name>& parameters,
                                 Environment& scope, const SourceLocation& location) {
    for (size_t i = 0; i < checks.size() && i < parameters.size(); ++i) {
        if (checks[i] == ValueCheck::None) continue;
        // The scope's bindings of the parameters themselves: a later parameter of the same
        // name holds the argument that counts.
        Value* bound = scope.findLocal(parameters[i]);
        if (bound) *bound = admit(*bound, checks[i], location, "parameter", parameters[i].str());
    }
}

Value Interpreter::admitElement(const ArrayObject& array, Value value, const SourceLocation& location) {
    if (passesAgain(value, array.elementCheck)) [[likely]] return value;
    static const std::string noName;
    return admitOtherwise(value, array.elementCheck, location, "an element", noName);
}

bool Interpreter::admitPushed(const ArrayObject& array, Value& value, const SourceLocation& location) {
    if (passesAgain(value, array.elementCheck)) [[likely]] return true;
    bool fitting = fits(value, array.elementCheck, true);
    value = admitElement(array, value, location); // converted, or refused and reported
    return fitting;
}

Value Interpreter::admitField(ClassInstanceObject* instance, Name field, Value value, const SourceLocation& location) {
    ValueCheck check = declaredFieldCheck(instance, field);
    if (check == ValueCheck::None) return value;
    return admit(value, check, location, "field", field.str());
}

ValueCheck Interpreter::declaredFieldCheck(ClassInstanceObject* instance, Name field) {
    const ClassDef* cls = classOf(instance);
    if (!cls) return ValueCheck::None;
    for (size_t i = 0; i < cls->fieldNames.size(); ++i)
        if (cls->fieldNames[i] == field && cls->fields[i]) return cls->fields[i]->declaredCheck;
    return ValueCheck::None; // a field the class does not declare: made by the assignment, untyped
}

Value Interpreter::admitReturned(Value value, const ReturnStmt& node) {
    return admit(value, node.valueCheck, node.value ? node.value->location : node.location, "the return value");
}

Value Interpreter::admitAssigned(Value value, const AssignStmt& node) {
    const SourceLocation& location = node.value ? node.value->location : node.location;
    if (auto* identifier = nodeAs<IdentifierExpr>(node.target.get()))
        return admit(value, node.valueCheck, location, "variable", identifier->name);
    if (auto* member = nodeAs<MemberExpr>(node.target.get()))
        return admit(value, node.valueCheck, location, "field", member->member);
    return admit(value, node.valueCheck, location, "an element");
}

} // namespace vesk
