#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/TupleType.h"
#include "checker/NearestName.h"
#include "checker/TypeChecker.h"
#include "frontend/ast/NodeCast.h"

namespace vesk {

namespace {

// The string members never change, so their function types are made once and shared.
const std::unordered_map<std::string_view, std::shared_ptr<Type>>& stringMembers() {
    static const auto table = [] {
        const auto& s = Type::String();
        const auto& b = Type::Boolean();
        auto stringFn = Type::makeFunction(s, {});
        return std::unordered_map<std::string_view, std::shared_ptr<Type>>{
            {"length", Type::makeFunction(Type::Int(), {})},
            {"substring", Type::makeFunction(s, {Type::Int(), Type::Int()})},
            {"contains", Type::makeFunction(b, {s})},
            {"startsWith", Type::makeFunction(b, {s})},
            {"endsWith", Type::makeFunction(b, {s})},
            {"replace", Type::makeFunction(s, {s, s})},
            {"split", Type::makeFunction(Type::makeArray(s), {s})},
            {"trim", stringFn},
            {"toUpper", stringFn},
            {"toLower", stringFn},
            {"toUpperCase", stringFn},
            {"toLowerCase", stringFn},
        };
    }();
    return table;
}

std::shared_ptr<Type> arrayMember(const std::string& member, const std::shared_ptr<Type>& element) {
    if (member == "push" || member == "add") return Type::makeFunction(Type::Void(), {element});
    if (member == "pop") return Type::makeFunction(element, {});
    if (member == "length" || member == "size") return Type::makeFunction(Type::Int(), {});
    if (member == "clear") return Type::makeFunction(Type::Void(), {});
    return nullptr;
}

std::shared_ptr<Type> tupleElement(const TupleType& tuple, const std::string& member) {
    uint64_t index = 0;
    const char* end = member.data() + member.size();
    auto [stop, error] = std::from_chars(member.data(), end, index);
    if (member.empty() || error != std::errc() || stop != end) return nullptr;
    return index < tuple.elements.size() ? tuple.elements[index] : nullptr;
}

std::shared_ptr<Type> memberType(const std::shared_ptr<Type>& object, const std::string& member) {
    if (!object) return nullptr;
    switch (object->kind) {
    case TypeKind::Tuple: return tupleElement(static_cast<const TupleType&>(*object), member);
    case TypeKind::Class: {
        const auto& type = static_cast<const ClassType&>(*object);
        if (type.declaredAgain) return Type::Any();
        auto field = type.fields.find(member);
        if (field != type.fields.end() && field->second) return field->second;
        auto method = type.methods.find(member);
        return method != type.methods.end() ? method->second : nullptr;
    }
    case TypeKind::Array: return arrayMember(member, static_cast<const ArrayType&>(*object).element);
    case TypeKind::String: {
        auto it = stringMembers().find(member);
        return it != stringMembers().end() ? it->second : nullptr;
    }
    default: return nullptr;
    }
}

} // namespace

// A member of a value whose members are all known (a built-in module, an instance of a class
// the program declares) must be one of them; any other unknown member is any.
void TypeChecker::finishMember(MemberExpr& node) {
    const std::shared_ptr<Type>& object = node.object ? node.object->staticType : nullptr;
    std::shared_ptr<Type> type = memberType(object, node.member);
    if (!type && object && object->kind == TypeKind::Class) {
        const auto& owner = static_cast<const ClassType&>(*object);
        auto* name = nodeAs<IdentifierExpr>(node.object.get());
        Symbol* symbol = name ? currentScope->lookup(name->name) : nullptr;
        bool module = symbol && symbol->kind == SymbolKind::Module && symbol->type == object;
        if (module || owner.membersKnown) reportUnknownMember(node, owner, module);
    }
    node.staticType = type ? std::move(type) : Type::Any();
}

void TypeChecker::reportUnknownMember(const MemberExpr& node, const ClassType& owner, bool module) {
    std::vector<std::string_view> names;
    for (const auto& [name, type] : owner.fields) names.push_back(name);
    for (const auto& [name, type] : owner.methods) names.push_back(name);
    std::sort(names.begin(), names.end()); // the tables are unordered; the advice must not be
    std::vector<DiagnosticNote> notes;
    if (std::string near = nearestName(node.member, names); !near.empty())
        notes.push_back({"help", "did you mean '" + near + "'?"});
    diagnostics.error("E0029",
                      (module ? "module '" : "class '") + owner.name + "' has no member '" + node.member + "'",
                      node.memberLocation.offset || node.memberLocation.length ? node.memberLocation : node.location,
                      std::move(notes));
}

} // namespace vesk
