#include "stdlib/text/bindings/JsonBinding.h"

#include "runtime/native/NativeApi.h"
#include "runtime/objects/NativeHolder.h"
#include "stdlib/text/Encoding.h"
#include "stdlib/text/JsonParser.h"
#include "stdlib/text/JsonTextWriter.h"
#include "stdlib/text/bindings/TextModules.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace vesk {

namespace {

constexpr int MAX_DEPTH = stdlib::JsonParser::MAX_DEPTH;

// Walks a script value and hands its JSON form to a sink with the events of JsonTextWriter.
template <typename Sink> class ScriptJsonWalk {
public:
    explicit ScriptJsonWalk(Sink& sink) : sink(sink) {}

    void walk(const Value& value, int depth) {
        switch (value.tag) {
        case ValueType::Null: sink.null(); return;
        case ValueType::Bool: sink.boolean(value.boolean); return;
        case ValueType::Int: sink.number(double(value.integer)); return;
        case ValueType::Float: sink.number(value.number); return;
        case ValueType::String: sink.string(value.asString()); return;
        case ValueType::Object: break;
        }
        GcObject* object = value.object;
        auto* array = value.as<ArrayObject>();
        auto* instance = value.as<ClassInstanceObject>();
        if (!array && !instance) {
            sink.string(value.toString());
            return;
        }
        // A value met again on its own path is a cycle and written as null. Data nested
        // deeper than the JSON reader accepts is refused rather than cut short in silence.
        if (open.count(object)) {
            sink.null();
            return;
        }
        if (depth >= MAX_DEPTH) throw std::runtime_error("JSON nesting too deep");
        open.insert(object);
        if (array) {
            sink.beginArray();
            for (const Value& element : array->elements) walk(element, depth + 1);
            sink.endArray();
        } else {
            sink.beginObject();
            for (const auto& [name, field] : instance->fields) {
                // Methods and the native state of library objects are not data.
                if (field.template as<NativeFunctionObject>() || field.template as<NativeHolderBase>() || name.str() == "get")
                    continue;
                sink.key(name.str());
                walk(field, depth + 1);
            }
            sink.endObject();
        }
        open.erase(object);
    }

private:
    Sink& sink;
    // The arrays and instances on the path being written: meeting one again is a cycle.
    std::unordered_set<GcObject*> open;
};

// Builds a JsonValue tree from the walk's events.
class JsonTreeSink {
public:
    stdlib::JsonValue result;

    void null() { put(stdlib::JsonValue()); }
    void boolean(bool value) { put(stdlib::JsonValue::makeBool(value)); }
    void number(double value) { put(stdlib::JsonValue::makeNumber(value)); }
    void string(const std::string& text) { put(stdlib::JsonValue::makeString(text)); }
    void beginArray() { open.push_back(stdlib::JsonValue::makeArray({})); }
    void beginObject() { open.push_back(stdlib::JsonValue::makeObject({})); }
    void key(const std::string& name) { keys.push_back(name); }
    void endArray() { close(); }
    void endObject() { close(); }

private:
    std::vector<stdlib::JsonValue> open;
    std::vector<std::string> keys;

    void put(stdlib::JsonValue value) {
        if (open.empty()) {
            result = std::move(value);
        } else if (open.back().type == stdlib::JsonType::Array) {
            open.back().arrayValue.push_back(std::move(value));
        } else {
            open.back().objectValue.emplace_back(std::move(keys.back()), std::move(value));
            keys.pop_back();
        }
    }
    void close() {
        stdlib::JsonValue done = std::move(open.back());
        open.pop_back();
        put(std::move(done));
    }
};

bool fitsInt64(double x) { return std::nearbyint(x) == x && x >= -9223372036854775808.0 && x < 9223372036854775808.0; }

Value scriptNumber(double x) { return fitsInt64(x) ? Value::fromInt(int64_t(x)) : Value::fromFloat(x); }

// A "JsonObject" gets its `get` method after its members, so a member named get is replaced.
// The method holds its instance alive (as receiver) even when the script keeps only the method.
void addGetMethod(Interpreter& interp, ClassInstanceObject* instance) {
    Value get = native::makeNative(interp, 
        "get",
        [instance](const std::vector<Value>& args) {
            if (args.empty()) return Value();
            return instance->getField(Name(args[0].asString()));
        },
        Value(instance));
    instance->setField("get", get);
}

// Builds script values for JsonReader; every value made stays rooted until its container
// holds it.
class ScriptValueBuilder {
public:
    using Value = vesk::Value;
    struct Array {
        explicit Array(Interpreter& interp) : roots(interp) {}
        native::TempRoots roots;
        std::vector<Value> elements;
    };
    // Members are gathered first, so the instance is made with room inside for all of them
    // and its `get`.
    struct Object {
        explicit Object(Interpreter& interp) : roots(interp) {}
        native::TempRoots roots;
        std::vector<std::pair<Name, Value>> members;
    };

    explicit ScriptValueBuilder(Interpreter& interp) : interp(interp) {}

    Value null() { return Value(); }
    Value boolean(bool value) { return Value::fromBool(value); }
    Value number(double value) { return scriptNumber(value); }
    Value string(std::string&& text) { return native::makeString(interp, std::move(text)); }
    Array beginArray() { return Array(interp); }
    void push(Array& array, Value&& element) {
        array.roots.push(element);
        array.elements.push_back(element);
    }
    Value endArray(Array& array) { return native::makeArray(interp, std::move(array.elements)); }
    Object beginObject() { return Object(interp); }
    void add(Object& object, std::string&& key, Value&& value) {
        object.roots.push(value);
        object.members.emplace_back(Name(key), value);
    }
    Value endObject(Object& object) {
        ClassInstanceObject* instance = native::collector(interp).allocateInstance(Name("JsonObject"), object.members.size() + 1);
        object.roots.push(Value(instance));
        for (const auto& [name, value] : object.members) instance->setField(name, value);
        addGetMethod(interp, instance);
        return Value(instance);
    }

private:
    Interpreter& interp;
};

} // namespace

stdlib::JsonValue veskValueToJson(const Value& value) {
    JsonTreeSink sink;
    ScriptJsonWalk<JsonTreeSink>(sink).walk(value, 0);
    return std::move(sink.result);
}

std::string writeScriptJson(const Value& value, int indent) {
    std::string out;
    stdlib::JsonTextWriter writer(out, indent);
    ScriptJsonWalk<stdlib::JsonTextWriter>(writer).walk(value, 0);
    return out;
}

Value readScriptJson(Interpreter& interpreter, const std::string& text) {
    ScriptValueBuilder builder(interpreter);
    std::string error;
    return stdlib::Encoding::jsonRead(text, builder, &error, Value());
}

Value makeJsonValue(Interpreter& interp, const stdlib::JsonValue& json) {
    switch (json.type) {
    case stdlib::JsonType::Null: return Value();
    case stdlib::JsonType::Bool: return Value::fromBool(json.boolValue);
    case stdlib::JsonType::Number: return scriptNumber(json.numberValue);
    case stdlib::JsonType::String: return native::makeString(interp, json.stringValue);
    case stdlib::JsonType::Array: {
        native::TempRoots roots(interp);
        std::vector<Value> elements;
        elements.reserve(json.arrayValue.size());
        for (const auto& element : json.arrayValue) {
            elements.push_back(makeJsonValue(interp, element));
            roots.push(elements.back());
        }
        return native::makeArray(interp, std::move(elements));
    }
    case stdlib::JsonType::Object: break;
    }
    native::TempRoots roots(interp);
    ClassInstanceObject* instance = native::makeInstance(interp, "JsonObject");
    roots.push(Value(instance));
    for (const auto& [key, member] : json.objectValue) instance->setField(Name(key), makeJsonValue(interp, member));
    addGetMethod(interp, instance);
    return Value(instance);
}

} // namespace vesk
