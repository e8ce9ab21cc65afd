#include "stdlib/text/bindings/JsonBinding.h"

#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/NativeHolder.h"
#include "stdlib/text/JsonParser.h"
#include "stdlib/text/bindings/TextModules.h"

#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace vesk {

namespace {

constexpr int MAX_DEPTH = stdlib::JsonParser::MAX_DEPTH;

class ToJson {
public:
    stdlib::JsonValue convert(const Value& value, int depth) {
        switch (value.tag) {
        case ValueType::Null: return {};
        case ValueType::Bool: return stdlib::JsonValue::makeBool(value.boolean);
        case ValueType::Int: return stdlib::JsonValue::makeNumber(double(value.integer));
        case ValueType::Float: return stdlib::JsonValue::makeNumber(value.number);
        case ValueType::String: return stdlib::JsonValue::makeString(value.asString());
        case ValueType::Object: break;
        }
        GcObject* object = value.object;
        auto* array = value.as<ArrayObject>();
        auto* instance = value.as<ClassInstanceObject>();
        if (!array && !instance) return stdlib::JsonValue::makeString(value.toString());
        // A value met again on its own path is a cycle and written as null. Data nested
        // deeper than the JSON reader accepts is refused rather than cut short in silence.
        if (open.count(object)) return {};
        if (depth >= MAX_DEPTH) throw std::runtime_error("JSON nesting too deep");
        open.insert(object);
        stdlib::JsonValue result;
        if (array) {
            std::vector<stdlib::JsonValue> elements;
            elements.reserve(array->elements.size());
            for (const Value& element : array->elements) elements.push_back(convert(element, depth + 1));
            result = stdlib::JsonValue::makeArray(std::move(elements));
        } else {
            std::vector<std::pair<std::string, stdlib::JsonValue>> members;
            for (const auto& [name, field] : instance->fields) {
                // Methods and the native state of library objects are not data.
                if (name.str() == "get" || field.as<NativeFunctionObject>() || field.as<NativeHolderBase>()) continue;
                members.emplace_back(name.str(), convert(field, depth + 1));
            }
            result = stdlib::JsonValue::makeObject(std::move(members));
        }
        open.erase(object);
        return result;
    }

private:
    // The arrays and instances on the path being written: meeting one again is a cycle.
    std::unordered_set<GcObject*> open;
};

bool fitsInt64(double x) { return std::nearbyint(x) == x && x >= -9223372036854775808.0 && x < 9223372036854775808.0; }

} // namespace

stdlib::JsonValue veskValueToJson(const Value& value) { return ToJson().convert(value, 0); }

Value makeJsonValue(Interpreter& interp, const stdlib::JsonValue& json) {
    switch (json.type) {
    case stdlib::JsonType::Null: return Value();
    case stdlib::JsonType::Bool: return Value::fromBool(json.boolValue);
    case stdlib::JsonType::Number: {
        double x = json.numberValue;
        return fitsInt64(x) ? Value::fromInt(int64_t(x)) : Value::fromFloat(x);
    }
    case stdlib::JsonType::String: return interp.makeString(json.stringValue);
    case stdlib::JsonType::Array: {
        Interpreter::TempRoots roots(interp);
        std::vector<Value> elements;
        elements.reserve(json.arrayValue.size());
        for (const auto& element : json.arrayValue) {
            elements.push_back(makeJsonValue(interp, element));
            roots.push(elements.back());
        }
        return interp.makeArray(std::move(elements));
    }
    case stdlib::JsonType::Object: break;
    }
    Interpreter::TempRoots roots(interp);
    ClassInstanceObject* instance = interp.makeInstance("JsonObject");
    roots.push(Value(instance));
    for (const auto& [key, member] : json.objectValue) instance->setField(Name(key), makeJsonValue(interp, member));
    // The method holds its instance alive (as receiver) even when the script keeps only the method.
    Value get = interp.makeNative(
        "get",
        [instance](const std::vector<Value>& args) {
            if (args.empty()) return Value();
            return instance->getField(Name(args[0].asString()));
        },
        Value(instance));
    instance->setField("get", get);
    return Value(instance);
}

} // namespace vesk
