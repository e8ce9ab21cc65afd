// Member access: tuple elements, fields, bound methods of instances, strings and arrays.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/StringMethods.h"
#include "runtime/interpreter/TextMethodBodies.h"
#include "runtime/native/HolderMembers.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {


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
    Value bound = makeNative(
        Name(method->name),
        [this, instance, method](const std::vector<Value>& args) { return invokeMethod(instance, method, args); },
        Value(instance));
    static_cast<NativeFunctionObject*>(bound.object)->scriptArity = int32_t(method->parameters.size());
    return bound;
}

Value Interpreter::applyStringMethod(StringMethod method, Value receiver, ValueSpan args) {
    switch (method) {
    case StringMethod::Length: return applyTextMethod<StringMethod::Length>(receiver, args);
    case StringMethod::Contains: return applyTextMethod<StringMethod::Contains>(receiver, args);
    case StringMethod::StartsWith: return applyTextMethod<StringMethod::StartsWith>(receiver, args);
    case StringMethod::EndsWith: return applyTextMethod<StringMethod::EndsWith>(receiver, args);
    case StringMethod::Substring: return applyTextMethod<StringMethod::Substring>(receiver, args);
    case StringMethod::Replace: return applyTextMethod<StringMethod::Replace>(receiver, args);
    case StringMethod::Split: return applyTextMethod<StringMethod::Split>(receiver, args);
    case StringMethod::Trim: return applyTextMethod<StringMethod::Trim>(receiver, args);
    case StringMethod::Upper: return applyTextMethod<StringMethod::Upper>(receiver, args);
    case StringMethod::Lower: return applyTextMethod<StringMethod::Lower>(receiver, args);
    case StringMethod::None: break;
    }
    return Value();
}

Value Interpreter::replaceText(Value receiver, std::string_view from, std::string_view to) {
    std::string_view s = textOf(receiver);
    size_t first = from.empty() ? std::string_view::npos : StringMethods::find(s, from);
    if (first == std::string_view::npos) return receiver;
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

Value Interpreter::stringMethod(Value receiver, const MemberCache& member) {
    StringMethod method = member.stringMethod;
    if (method == StringMethod::None) return Value();
    return makeNative(member.member, [this, receiver, method](const std::vector<Value>& args) {
        return applyStringMethod(method, receiver, args);
    }, receiver);
}

Value Interpreter::splitToArray(std::string_view text, std::string_view separator) {
    // The array comes first, with room for every piece, and holds each piece as it is made
    // (a view of `text`, which the caller keeps reachable): one allocation per piece. The
    // separators of the usual line (a few dozen fields) are found in one scan.
    constexpr size_t FEW = 64;
    size_t found[FEW];
    size_t hits = separator.empty() ? FEW + 1 : StringMethods::findAll(text, separator, StringMethods::find(text, separator), found, FEW);
    if (hits <= FEW) {
        std::vector<Value> room;
        room.reserve(hits + 1);
        Value made = makeArray(std::move(room));
        TempRoots roots(*this);
        roots.push(made);
        std::vector<Value>& elements = static_cast<ArrayObject*>(made.object)->elements;
        size_t position = 0;
        for (size_t i = 0; i < hits; ++i) {
            elements.push_back(pieceOf(text.substr(position, found[i] - position)));
            position = found[i] + separator.size();
        }
        elements.push_back(pieceOf(text.substr(position)));
        return made;
    }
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
        if (admitPushed(*array, value, location)) [[likely]] arrayPush(array, value);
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

// An argument of an inline method call stopped the run or threw: no call, a null result.
bool Interpreter::argumentThrew(size_t mark) {
    if (controlSignal == ControlSignal::None) [[likely]] return false;
    truncateRoots(mark);
    lastValue = Value();
    return true;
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
        if (argumentThrew(mark)) [[unlikely]] return true;
        lastValue = appliedAtSite(node, mark, [&] { return applyStringMethod(method, receiver, ValueSpan(args, count)); });
        truncateRoots(mark);
        return true;
    }
    for (const auto& argument : node.arguments) {
        Value value = evaluate(argument);
        tempRoots.push_back(value);
    }
    if (argumentThrew(mark)) [[unlikely]] return true;
    Value result = appliedAtSite(node, mark, [&] { return applyStringMethod(method, receiver, tempRoots.view(mark + 1)); });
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
        if (argumentThrew(mark)) [[unlikely]] return true;
        bool admitted = true;
        if (!passesAgain(value, array->elementCheck)) [[unlikely]] {
            tempRoots.push_back(value);
            admitted = admitPushed(*array, value, node.location);
        }
        appliedAtSite(node, mark, [&] {
            if (admitted) [[likely]] arrayPush(array, value);
            return Value();
        });
        truncateRoots(mark);
        lastValue = Value();
        return true;
    }
    for (const auto& argument : node.arguments) {
        Value value = evaluate(argument);
        tempRoots.push_back(value);
    }
    if (argumentThrew(mark)) [[unlikely]] return true;
    Value result =
        appliedAtSite(node, mark, [&] { return applyArrayMethod(method, array, tempRoots.view(mark + 1), node.location); });
    truncateRoots(mark);
    lastValue = result;
    return true;
}

} // namespace vesk
