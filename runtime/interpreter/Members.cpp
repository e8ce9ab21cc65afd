// Member access: tuple elements, fields, bound methods of instances, strings and arrays.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/StringMethods.h"

namespace vesk {

namespace {

int64_t integerArgument(const std::vector<Value>& args, size_t i, int64_t fallback) {
    if (i >= args.size()) return fallback;
    const Value& v = args[i];
    switch (v.tag) {
    case ValueType::Int: return v.integer;
    case ValueType::Bool: return v.boolean ? 1 : 0;
    case ValueType::Float: return v.number >= -9.2e18 && v.number <= 9.2e18 ? int64_t(v.number) : 0;
    default: return 0;
    }
}

const std::string& textArgument(const std::vector<Value>& args, size_t i) {
    return i < args.size() ? args[i].asString() : emptyString;
}

} // namespace

MemberCache& Interpreter::memberCacheOf(MemberExpr& node) {
    return nodeCache<MemberCache>(node, [&] {
        auto made = std::make_unique<MemberCache>();
        made->member = Name(node.member);
        const std::string& m = node.member;
        made->isIndex = !m.empty() && m.find_first_not_of("0123456789") == std::string::npos && m.size() < 19;
        if (made->isIndex) made->index = std::stoull(m);
        return made;
    });
}

void Interpreter::visit(MemberExpr& node) {
    Value receiver = evaluate(node.object);
    tempRoots.push_back(receiver);
    Value result = memberOf(receiver, node);
    tempRoots.pop_back();
    lastValue = result;
}

Value Interpreter::memberOf(Value receiver, MemberExpr& node) {
    MemberCache& cache = memberCacheOf(node);
    if (receiver.tag == ValueType::String) return stringMethod(receiver, cache.member);
    if (receiver.tag != ValueType::Object || !receiver.object) return Value();
    switch (receiver.object->kind) {
    case GcKind::Tuple: {
        auto* tuple = static_cast<TupleObject*>(receiver.object);
        return cache.isIndex && cache.index < tuple->elements.size() ? tuple->elements[cache.index] : Value();
    }
    case GcKind::Array: return arrayMethod(static_cast<ArrayObject*>(receiver.object), cache.member);
    case GcKind::ClassInstance: {
        auto* instance = static_cast<ClassInstanceObject*>(receiver.object);
        if (const Value* field = instance->findField(cache.member)) return *field;
        auto cls = classes.find(instance->className);
        if (cls == classes.end()) return Value();
        int index = cls->second->findMethod(cache.member);
        return index < 0 ? Value() : boundMethod(instance, cls->second->methods[size_t(index)]);
    }
    default: return Value();
    }
}

Value Interpreter::boundMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method) {
    return makeNative(
        Name(method->name),
        [this, instance, method](const std::vector<Value>& args) { return invokeMethod(instance, method, args); },
        Value(instance));
}

Value Interpreter::stringMethod(Value receiver, Name member) {
    const CommonNames& n = CommonNames::get();
    auto* text = static_cast<StringObject*>(receiver.object);
    auto bind = [&](Name name, auto body) {
        return makeNative(name, [text, body](const std::vector<Value>& args) {
            return body(text ? text->value : emptyString, args);
        }, receiver);
    };
    if (member == n.length)
        return bind(n.length, [](const std::string& s, const std::vector<Value>&) { return Value::fromInt(int64_t(s.size())); });
    if (member == n.contains)
        return bind(n.contains, [](const std::string& s, const std::vector<Value>& args) {
            return Value::fromBool(s.find(textArgument(args, 0)) != std::string::npos);
        });
    if (member == n.startsWith)
        return bind(n.startsWith, [](const std::string& s, const std::vector<Value>& args) {
            return Value::fromBool(StringMethods::startsWith(s, textArgument(args, 0)));
        });
    if (member == n.endsWith)
        return bind(n.endsWith, [](const std::string& s, const std::vector<Value>& args) {
            return Value::fromBool(StringMethods::endsWith(s, textArgument(args, 0)));
        });
    if (member == n.substring)
        return bind(n.substring, [this](const std::string& s, const std::vector<Value>& args) {
            return makeString(StringMethods::substring(s, integerArgument(args, 0, 0), integerArgument(args, 1, int64_t(s.size()))));
        });
    if (member == n.replace)
        return bind(n.replace, [this](const std::string& s, const std::vector<Value>& args) {
            return makeString(StringMethods::replace(s, textArgument(args, 0), textArgument(args, 1)));
        });
    if (member == n.split)
        return bind(n.split, [this](const std::string& s, const std::vector<Value>& args) {
            return splitToArray(s, args.empty() ? std::string(" ") : textArgument(args, 0));
        });
    if (member == n.trim)
        return bind(n.trim, [this](const std::string& s, const std::vector<Value>&) { return makeString(StringMethods::trim(s)); });
    for (Name upper : {n.toUpper, n.toUpperCase})
        if (member == upper)
            return bind(upper, [this](const std::string& s, const std::vector<Value>&) { return makeString(StringMethods::toUpper(s)); });
    for (Name lower : {n.toLower, n.toLowerCase})
        if (member == lower)
            return bind(lower, [this](const std::string& s, const std::vector<Value>&) { return makeString(StringMethods::toLower(s)); });
    return Value();
}

Value Interpreter::splitToArray(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces = StringMethods::split(text, separator);
    TempRoots roots(*this);
    std::vector<Value> elements;
    elements.reserve(pieces.size());
    for (std::string& piece : pieces) elements.push_back(roots.push(makeString(std::move(piece))));
    return makeArray(std::move(elements));
}

Value Interpreter::arrayPop(ArrayObject* array, const SourceLocation& location) {
    if (array->elements.empty()) {
        runtimeError("E0027", "index out of bounds: cannot pop from an empty list", location);
        return Value();
    }
    Value last = array->elements.back();
    array->elements.pop_back();
    return last;
}

void Interpreter::arrayPush(ArrayObject* array, Value value) {
    size_t before = array->elements.capacity();
    array->elements.push_back(value);
    if (array->elements.capacity() != before) collector.noteGrowth(int64_t(16 * (array->elements.capacity() - before)));
}

Value Interpreter::arrayMethod(ArrayObject* array, Name member) {
    const CommonNames& n = CommonNames::get();
    Value receiver(array);
    if (member == n.add || member == n.push)
        return makeNative(n.add, [this, array](const std::vector<Value>& args) {
            if (!args.empty()) arrayPush(array, args[0]);
            return Value();
        }, receiver);
    if (member == n.size || member == n.length)
        return makeNative(n.size, [array](const std::vector<Value>&) { return Value::fromInt(int64_t(array->elements.size())); }, receiver);
    if (member == n.pop)
        return makeNative(n.pop, [this, array](const std::vector<Value>&) { return arrayPop(array, SourceLocation()); }, receiver);
    if (member == n.clear)
        return makeNative(n.clear, [array](const std::vector<Value>&) {
            array->elements.clear();
            return Value();
        }, receiver);
    return Value();
}

bool Interpreter::callInlineStringMethod(CallExpr& node, Name member, Value receiver) {
    const CommonNames& n = CommonNames::get();
    const std::string& s = receiver.asString();
    size_t argc = node.arguments.size();
    auto argument = [&](size_t i) { return evaluate(node.arguments[i]); };
    size_t mark = tempRoots.size();
    tempRoots.push_back(receiver);
    Value result;
    bool handled = true;
    if (member == n.length) {
        result = Value::fromInt(int64_t(s.size()));
    } else if (member == n.contains && argc >= 1) {
        result = Value::fromBool(s.find(argument(0).asString()) != std::string::npos);
    } else if (member == n.startsWith && argc >= 1) {
        result = Value::fromBool(StringMethods::startsWith(s, argument(0).asString()));
    } else if (member == n.endsWith && argc >= 1) {
        result = Value::fromBool(StringMethods::endsWith(s, argument(0).asString()));
    } else if (member == n.substring && argc >= 1) {
        std::vector<Value> args;
        args.push_back(argument(0));
        if (argc >= 2) args.push_back(argument(1));
        result = makeString(StringMethods::substring(s, integerArgument(args, 0, 0), integerArgument(args, 1, int64_t(s.size()))));
    } else if (member == n.replace && argc >= 2) {
        Value from = tempRoots.emplace_back(argument(0));
        Value to = argument(1);
        result = from.asString().empty() ? receiver : makeString(StringMethods::replace(s, from.asString(), to.asString()));
    } else if (member == n.split) {
        if (argc == 0) {
            result = splitToArray(s, " ");
        } else {
            Value separator = tempRoots.emplace_back(argument(0));
            result = splitToArray(s, separator.asString());
        }
    } else if (member == n.trim) {
        result = makeString(StringMethods::trim(s));
    } else if (member == n.toUpper || member == n.toUpperCase) {
        result = makeString(StringMethods::toUpper(s));
    } else if (member == n.toLower || member == n.toLowerCase) {
        result = makeString(StringMethods::toLower(s));
    } else {
        handled = false;
    }
    truncateRoots(mark);
    if (handled) lastValue = result;
    return handled;
}

bool Interpreter::callInlineArrayMethod(CallExpr& node, Name member, Value receiver) {
    const CommonNames& n = CommonNames::get();
    auto* array = static_cast<ArrayObject*>(receiver.object);
    size_t mark = tempRoots.size();
    tempRoots.push_back(receiver);
    Value result;
    bool handled = true;
    if ((member == n.add || member == n.push) && !node.arguments.empty()) {
        Value value = evaluate(node.arguments[0]);
        arrayPush(array, value);
    } else if (member == n.size || member == n.length) {
        result = Value::fromInt(int64_t(array->elements.size()));
    } else if (member == n.pop) {
        result = arrayPop(array, node.location);
    } else if (member == n.clear) {
        array->elements.clear();
    } else {
        handled = false;
    }
    truncateRoots(mark);
    if (handled) lastValue = result;
    return handled;
}

} // namespace vesk
