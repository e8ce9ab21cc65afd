// Member access: tuple elements, fields, bound methods of instances, strings and arrays.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/StringMethods.h"
#include "runtime/native/HolderMembers.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {

namespace {

inline int64_t integerArgument(ValueSpan args, size_t i, int64_t fallback) {
    if (i >= args.size()) return fallback;
    Value v = args[i];
    if (v.tag == ValueType::Int) [[likely]] return v.integer;
    switch (v.tag) {
    case ValueType::Int: return v.integer;
    case ValueType::Bool: return v.boolean ? 1 : 0;
    case ValueType::Float: return v.number >= -9.2e18 && v.number <= 9.2e18 ? int64_t(v.number) : 0;
    default: return 0;
    }
}

[[gnu::always_inline]] inline std::string_view textArgument(ValueSpan args, size_t i) {
    return i < args.size() ? textOf(args[i]) : std::string_view();
}

} // namespace

MemberCache& Interpreter::memberCacheOf(MemberExpr& node) {
    return nodeCache<MemberCache>(node, [&] {
        auto made = std::make_unique<MemberCache>();
        made->member = Name(node.member);
        made->stringMethod = stringMethodOf(made->member);
        made->arrayMethod = arrayMethodOf(made->member);
        const std::string& m = node.member;
        made->isIndex = !m.empty() && m.find_first_not_of("0123456789") == std::string::npos && m.size() < 19;
        if (made->isIndex) made->index = std::stoull(m);
        return made;
    });
}

void Interpreter::visit(MemberExpr& node) {
    lastValue = readMember(evaluate(node.object), node);
    // `x.f` of a name: later reads take the field in place (Interpreter::evaluate).
    if (fastPaths && node.object && node.object->runtimeShortcut == VariableShortcut && node.runtimeCache)
        node.runtimeShortcut = FieldShortcut;
}

Value Interpreter::readMember(Value receiver, MemberExpr& node) {
    // A field of an instance and an element of a tuple are read in place: nothing is made, so
    // nothing needs rooting.
    if (receiver.tag == ValueType::Object && receiver.object) {
        GcKind kind = receiver.object->kind;
        if (kind == GcKind::ClassInstance) {
            RuntimeNodeCache* known = node.runtimeCache.get();
            MemberCache& cache = known ? static_cast<MemberCache&>(*known) : memberCacheOf(node);
            if (const Value* field =
                    fieldOf(static_cast<ClassInstanceObject*>(receiver.object), cache.member, cache.fieldSlot))
                return *field;
        } else if (kind == GcKind::Tuple) {
            RuntimeNodeCache* known = node.runtimeCache.get();
            const MemberCache& cache = known ? static_cast<MemberCache&>(*known) : memberCacheOf(node);
            const auto& elements = static_cast<TupleObject*>(receiver.object)->elements;
            return cache.isIndex && cache.index < elements.size() ? elements[cache.index] : Value();
        }
    }
    tempRoots.push_back(receiver);
    Value result = memberOf(receiver, node);
    tempRoots.pop_back();
    return result;
}

Value* Interpreter::fieldOf(ClassInstanceObject* instance, Name name, uint32_t& slot) {
    if (fastPaths) [[likely]] return instance->findField(name, slot);
    return instance->findField(name);
}

Value Interpreter::memberOf(Value receiver, MemberExpr& node) {
    MemberCache& cache = memberCacheOf(node);
    if (receiver.tag == ValueType::String) return stringMethod(receiver, cache);
    if (receiver.tag != ValueType::Object || !receiver.object) return Value();
    switch (receiver.object->kind) {
    case GcKind::Tuple: {
        auto* tuple = static_cast<TupleObject*>(receiver.object);
        return cache.isIndex && cache.index < tuple->elements.size() ? tuple->elements[cache.index] : Value();
    }
    case GcKind::Array: return arrayMethod(static_cast<ArrayObject*>(receiver.object), cache);
    case GcKind::ClassInstance: {
        auto* instance = static_cast<ClassInstanceObject*>(receiver.object);
        if (const Value* field = fieldOf(instance, cache.member, cache.fieldSlot)) return *field;
        auto cls = classes.find(instance->className);
        if (cls == classes.end()) return Value();
        int index = cls->second->findMethod(cache.member);
        return index < 0 ? Value() : boundMethod(instance, cls->second->methods[size_t(index)]);
    }
    case GcKind::NativeHolder:
        return holderMember(*this, *static_cast<NativeHolderBase*>(receiver.object), cache.member);
    default: return Value();
    }
}

Value Interpreter::boundMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method) {
    return makeNative(
        Name(method->name),
        [this, instance, method](const std::vector<Value>& args) { return invokeMethod(instance, method, args); },
        Value(instance));
}

Value Interpreter::applyStringMethod(StringMethod method, Value receiver, ValueSpan args) {
    // The text is read in place: the receiver and the arguments are rooted by the caller, and
    // the collector moves nothing, so the views stay good while results are made.
    std::string_view s = textOf(receiver);
    // Results are made once, from views of the text; a result equal to the whole text is the
    // string itself (strings never change).
    auto part = [&](std::string_view piece) {
        if (piece.size() == s.size()) return receiver;
        // A byte met before is its kept string, found here without a call.
        if (piece.size() == 1 && fastPaths)
            if (StringObject* known = byteStrings[uint8_t(piece[0])]) return Value(known);
        return pieceOf(piece);
    };
    switch (method) {
    case StringMethod::Length: return Value::fromInt(int64_t(s.size()));
    case StringMethod::Contains: {
        std::string_view needle = textArgument(args, 0);
        return Value::fromBool(needle.empty() || StringMethods::find(s, needle) != std::string_view::npos);
    }
    case StringMethod::StartsWith: return Value::fromBool(StringMethods::startsWith(s, textArgument(args, 0)));
    case StringMethod::EndsWith: return Value::fromBool(StringMethods::endsWith(s, textArgument(args, 0)));
    case StringMethod::Substring:
        return part(StringMethods::substring(s, integerArgument(args, 0, 0),
                                             integerArgument(args, 1, int64_t(s.size()))));
    case StringMethod::Replace: {
        std::string_view from = textArgument(args, 0);
        size_t first = from.empty() ? std::string_view::npos : StringMethods::find(s, from);
        if (first == std::string_view::npos) return receiver;
        std::string_view to = textArgument(args, 1);
        // One byte for another: the length stays, and one pass over a copy swaps them.
        if (from.size() == 1 && to.size() == 1)
            return Value(collector.allocateWritten(s.size(), [&](char* out) {
                StringMethods::swapBytesInto(out, s, first, from[0], to[0]);
            }));
        // The usual few occurrences are found in one scan; many take a counting scan first.
        constexpr size_t FEW = 16;
        size_t found[FEW];
        size_t hits = StringMethods::findAll(s, from, first, found, FEW);
        if (hits > FEW) {
            size_t length = StringMethods::replacedLength(s, from, to);
            return Value(collector.allocateWritten(length, [&](char* out) { StringMethods::replaceInto(out, s, from, to); }));
        }
        size_t length = s.size() - hits * from.size() + hits * to.size();
        return Value(collector.allocateWritten(
            length, [&](char* out) { StringMethods::replaceAtInto(out, s, from.size(), to, found, hits); }));
    }
    case StringMethod::Split: return splitToArray(s, args.empty() ? std::string_view(" ") : textArgument(args, 0));
    case StringMethod::Trim: return part(StringMethods::trim(s));
    case StringMethod::Upper:
        return Value(collector.allocateWritten(s.size(), [&](char* out) { StringMethods::upperInto(out, s); }));
    case StringMethod::Lower:
        return Value(collector.allocateWritten(s.size(), [&](char* out) { StringMethods::lowerInto(out, s); }));
    case StringMethod::None: break;
    }
    return Value();
}

Value Interpreter::stringMethod(Value receiver, const MemberCache& member) {
    StringMethod method = member.stringMethod;
    if (method == StringMethod::None) return Value();
    return makeNative(member.member, [this, receiver, method](const std::vector<Value>& args) {
        return applyStringMethod(method, receiver, args);
    }, receiver);
}

Value Interpreter::splitToArray(std::string_view text, std::string_view separator) {
    // The array comes first, with room for every piece, and holds each piece as it is made
    // (a view of `text`, which the caller keeps reachable): one allocation per piece.
    std::vector<Value> room;
    room.reserve(StringMethods::pieceCount(text, separator));
    Value made = makeArray(std::move(room));
    TempRoots roots(*this);
    roots.push(made);
    std::vector<Value>& elements = static_cast<ArrayObject*>(made.object)->elements;
    StringMethods::split(text, separator,
                         [&](std::string_view piece) { elements.push_back(pieceOf(piece)); });
    return made;
}

Value Interpreter::byteString(uint8_t byte) {
    if (!byteStrings[byte]) {
        byteStrings[byte] = collector.allocateCopy(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        pin(Value(byteStrings[byte]));
    }
    return Value(byteStrings[byte]);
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
    auto& elements = array->elements;
    size_t before = elements.capacity();
    // An array filled by pushes starts with room for four: arrays built one push at a time
    // are mostly short, and growing through one and two costs two reallocations each.
    if (elements.size() == before) elements.reserve(before < MIN_PUSH_CAPACITY ? MIN_PUSH_CAPACITY : 2 * before);
    elements.push_back(value);
    if (elements.capacity() != before) collector.noteGrowth(int64_t(16 * (elements.capacity() - before)));
}

Value Interpreter::applyArrayMethod(ArrayMethod method, ArrayObject* array, ValueSpan args,
                                    const SourceLocation& location) {
    switch (method) {
    case ArrayMethod::Push: {
        if (args.empty()) return Value();
        Value value = args[0];
        if (!passesAgain(value, array->elementCheck)) [[unlikely]] value = admitElement(*array, value, location);
        arrayPush(array, value);
        return Value();
    }
    case ArrayMethod::Size: return Value::fromInt(int64_t(array->elements.size()));
    case ArrayMethod::Pop: return arrayPop(array, location);
    case ArrayMethod::Clear: array->elements.clear(); break;
    case ArrayMethod::None: break;
    }
    return Value();
}

Value Interpreter::arrayMethod(ArrayObject* array, const MemberCache& member) {
    ArrayMethod method = member.arrayMethod;
    if (method == ArrayMethod::None) return Value();
    const CommonNames& n = CommonNames::get();
    // Stack traces name each method by its first spelling.
    Name name = member.member == n.push ? n.add : member.member == n.length ? n.size : member.member;
    return makeNative(name, [this, array, method](const std::vector<Value>& args) {
        // Errors stand where the bound method is called, as on the inline path.
        return applyArrayMethod(method, array, args, innermostCallLocation());
    }, Value(array));
}

// The inline paths evaluate the call's arguments straight onto the temporary roots and apply
// the method there: no bound method object and no argument vector.
bool Interpreter::callInlineStringMethod(CallExpr& node, StringMethod method, Value receiver) {
    if (method == StringMethod::None) return false;
    size_t mark = tempRoots.size();
    tempRoots.push_back(receiver);
    // Every method takes at most two arguments: they are kept here, and only one that is an
    // object joins the receiver on the roots (a later argument or the result may allocate).
    if (size_t count = node.arguments.size(); count <= 2) {
        Value args[2];
        for (size_t i = 0; i < count; ++i) {
            args[i] = evaluate(node.arguments[i]);
            if (args[i].isHeap()) tempRoots.push_back(args[i]);
        }
        Value result = applyStringMethod(method, receiver, ValueSpan(args, count));
        truncateRoots(mark);
        lastValue = result;
        return true;
    }
    for (const auto& argument : node.arguments) {
        Value value = evaluate(argument);
        tempRoots.push_back(value);
    }
    Value result = applyStringMethod(method, receiver, tempRoots.view(mark + 1));
    truncateRoots(mark);
    lastValue = result;
    return true;
}

bool Interpreter::callInlineArrayMethod(CallExpr& node, ArrayMethod method, Value receiver) {
    if (method == ArrayMethod::None) return false;
    auto* array = static_cast<ArrayObject*>(receiver.object);
    size_t mark = tempRoots.size();
    tempRoots.push_back(receiver);
    if (method == ArrayMethod::Push && node.arguments.size() == 1) {
        // The commonest: one value appended, as applyArrayMethod appends it.
        Value value = evaluate(node.arguments[0]);
        if (!passesAgain(value, array->elementCheck)) [[unlikely]] {
            tempRoots.push_back(value);
            value = admitElement(*array, value, node.location);
        }
        arrayPush(array, value);
        truncateRoots(mark);
        lastValue = Value();
        return true;
    }
    for (const auto& argument : node.arguments) {
        Value value = evaluate(argument);
        tempRoots.push_back(value);
    }
    Value result = applyArrayMethod(method, array, tempRoots.view(mark + 1), node.location);
    truncateRoots(mark);
    lastValue = result;
    return true;
}

} // namespace vesk
