#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TupleType.h"
#include "checker/NearestName.h"
#include "checker/TypeChecker.h"
#include "frontend/ast/NodeCast.h"

namespace vesk {

namespace {

struct MethodParameter {
    const char* name;
    std::shared_ptr<Type> type;
};

// A built-in method's declaration: the parameters after the first `required` may be left out.
std::shared_ptr<Type> method(std::shared_ptr<Type> returnType, std::vector<MethodParameter> parameters, size_t required) {
    std::vector<std::shared_ptr<Type>> types;
    std::vector<std::string> names;
    for (auto& parameter : parameters) {
        types.push_back(std::move(parameter.type));
        names.emplace_back(parameter.name);
    }
    auto type = FunctionType::withOptional(std::move(returnType), std::move(types), required);
    static_cast<FunctionType&>(*type).paramNames = std::move(names);
    return type;
}

// The string members never change, so their declarations are made once and shared. A call
// may leave out what the method answers with a meaning of its own: the count of `substring`
// (the rest of the string), the separator of `split` (a blank) and the replacement of
// `replace` (the occurrences are deleted).
const std::unordered_map<std::string_view, std::shared_ptr<Type>>& stringMembers() {
    static const auto table = [] {
        const auto& s = Type::String();
        const auto& b = Type::Boolean();
        auto stringFn = method(s, {}, 0);
        return std::unordered_map<std::string_view, std::shared_ptr<Type>>{
            {"length", method(Type::Int(), {}, 0)},
            {"substring", method(s, {{"start", Type::Int()}, {"count", Type::Int()}}, 1)},
            {"contains", method(b, {{"text", s}}, 1)},
            {"startsWith", method(b, {{"prefix", s}}, 1)},
            {"endsWith", method(b, {{"suffix", s}}, 1)},
            {"replace", method(s, {{"from", s}, {"to", s}}, 1)},
            {"split", method(Type::makeArray(s), {{"separator", s}}, 0)},
            {"trim", stringFn},
            {"toUpper", stringFn},
            {"toLower", stringFn},
            {"toUpperCase", stringFn},
            {"toLowerCase", stringFn},
        };
    }();
    return table;
}

constexpr std::string_view ARRAY_MEMBERS[] = {"push", "add", "pop", "length", "size", "clear"};

std::shared_ptr<Type> arrayMember(const std::string& member, const std::shared_ptr<Type>& element) {
    if (member == "push" || member == "add") return method(Type::Void(), {{"value", element}}, 1);
    if (member == "pop") return method(element, {}, 0);
    if (member == "length" || member == "size") return method(Type::Int(), {}, 0);
    if (member == "clear") return method(Type::Void(), {}, 0);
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
        bool module = namesModule(node.object.get());
        // The name of a built-in class stands for whatever the run binds to it (Future.all),
        // not for one of its instances.
        bool builtinClassName = symbol && symbol->kind == SymbolKind::Class && !owner.declaredByProgram;
        if (module || (owner.membersKnown && !builtinClassName)) {
            std::vector<std::string_view> names;
            for (const auto& [field, fieldType] : owner.fields) names.push_back(field);
            for (const auto& [member, memberType] : owner.methods) names.push_back(member);
            reportUnknownMember(node, module ? "module '" + name->name + "'" : "class '" + owner.name + "'",
                                std::move(names));
        }
    } else if (!type && object && (object->kind == TypeKind::String || object->kind == TypeKind::Array)) {
        // Strings and arrays have exactly the built-in methods: any other member reads as null.
        std::vector<std::string_view> names;
        if (object->kind == TypeKind::String)
            for (const auto& [member, memberType] : stringMembers()) names.push_back(member);
        else names.assign(std::begin(ARRAY_MEMBERS), std::end(ARRAY_MEMBERS));
        reportUnknownMember(node, "type '" + object->toString() + "'", std::move(names));
    }
    node.staticType = type ? std::move(type) : Type::Any();
}

void TypeChecker::reportUnknownMember(const MemberExpr& node, const std::string& owner,
                                      std::vector<std::string_view> names) {
    std::sort(names.begin(), names.end()); // the tables are unordered; the advice must not be
    std::vector<DiagnosticNote> notes;
    if (std::string near = nearestName(node.member, names); !near.empty())
        notes.push_back({"help", "did you mean '" + near + "'?"});
    diagnostics.error("E0029", owner + " has no member '" + node.member + "'",
                      node.memberLocation.offset || node.memberLocation.length ? node.memberLocation : node.location,
                      std::move(notes));
}

} // namespace vesk
