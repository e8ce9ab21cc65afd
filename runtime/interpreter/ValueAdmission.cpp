// Values that reach typed places the checker could not prove: converted or refused.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/ValueFit.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ScriptTypeName.h"

namespace vesk {

namespace {

const char* checkedTypeName(ValueCheck check) {
    switch (check) {
    case ValueCheck::Int: return "int";
    case ValueCheck::Float: return "float";
    case ValueCheck::String: return "string";
    case ValueCheck::Boolean: return "Boolean";
    case ValueCheck::IntArray: return "int[]";
    case ValueCheck::FloatArray: return "float[]";
    case ValueCheck::StringArray: return "string[]";
    case ValueCheck::BooleanArray: return "Boolean[]";
    case ValueCheck::IntArrayArray: return "int[][]";
    case ValueCheck::FloatArrayArray: return "float[][]";
    case ValueCheck::StringArrayArray: return "string[][]";
    case ValueCheck::BooleanArrayArray: return "Boolean[][]";
    case ValueCheck::None: break;
    }
    return "any";
}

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
    default: return ValueCheck::None;
    }
}

bool isArrayCheck(ValueCheck check) { return elementCheck(check) != ValueCheck::None; }

// Whether an inner array can be held as one of `check`'s kind: null, an array that already is,
// or an untyped array whose every element passes (its kind is then set, its Int elements of a
// float array converted). Nothing is changed when an element misfits.
bool innerArrayFits(const Value& value, ValueCheck check);

// The first element that is neither null nor of the checked kind, after an
// Int element of a float array is converted where it stands; null when every one passes.
const Value* firstMisfit(ArrayObject& array, ValueCheck element) {
    for (Value& item : array.elements) {
        if (isArrayCheck(element)) {
            if (!innerArrayFits(item, element)) return &item;
            continue;
        }
        if (fitsAsIs(item, element)) continue;
        if (element == ValueCheck::Float && item.tag == ValueType::Int) {
            item = Value::fromFloat(double(item.integer));
            continue;
        }
        return &item;
    }
    return nullptr;
}

bool innerArrayFits(const Value& value, ValueCheck check) {
    if (value.tag == ValueType::Null) return true;
    auto* array = value.as<ArrayObject>();
    if (!array) return false;
    ValueCheck element = elementCheck(check);
    if (array->elementCheck == element) return true;
    if (array->elementCheck != ValueCheck::None) return false;
    // The elements are checked before anything converts, so a misfit leaves the array as it was.
    for (const Value& item : array->elements) {
        bool fits = isArrayCheck(element) ? innerArrayFits(item, element)
                                          : fitsAsIs(item, element) ||
                                                (element == ValueCheck::Float && item.tag == ValueType::Int);
        if (!fits) return false;
    }
    firstMisfit(*array, element);
    array->elementCheck = element;
    return true;
}

} // namespace

Value Interpreter::admit(Value value, ValueCheck check, const SourceLocation& location, const char* what,
                         const std::string& name) {
    if (fitsAsIs(value, check)) [[likely]] return value;
    if (check == ValueCheck::Float && value.tag == ValueType::Int) return Value::fromFloat(double(value.integer));
    ValueCheck element = elementCheck(check);
    auto* array = element != ValueCheck::None ? value.as<ArrayObject>() : nullptr;
    // An array already held as one of this element type: every call passing it comes here.
    if (array && array->elementCheck == element) [[likely]] return value;
    std::string found = "value of type '" + scriptTypeName(value) + "'";
    if (array) {
        if (array->elementCheck == ValueCheck::None) {
            const Value* misfit = firstMisfit(*array, element);
            if (!misfit) {
                array->elementCheck = element; // held as such from now on
                return value;
            }
            found = "an array holding a value of type '" + scriptTypeName(*misfit) + "'";
        } else {
            // Held elsewhere as another kind of array: converting its elements here would
            // change what those holders read.
            found = std::string("value of type '") + checkedTypeName(array->elementCheck) + "[]'";
        }
    }
    std::string place = what;
    if (!name.empty()) place += " '" + name + "'";
    runtimeError("E0012",
                 "type mismatch: cannot assign " + found + " to " + place + " of type '" + checkedTypeName(check) + "'",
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
    return admit(value, array.elementCheck, location, "an element");
}

Value Interpreter::admitField(ClassInstanceObject* instance, Name field, Value value, const SourceLocation& location) {
    const ClassDef* cls = classOf(instance);
    if (!cls) return value;
    for (size_t i = 0; i < cls->fieldNames.size(); ++i)
        if (cls->fieldNames[i] == field && cls->fields[i])
            return admit(value, cls->fields[i]->declaredCheck, location, "field", field.str());
    return value; // a field the class does not declare: made by the assignment, untyped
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
