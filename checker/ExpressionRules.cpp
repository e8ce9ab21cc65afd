#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "frontend/ast/ResolvedOp.h"
#include "checker/TupleType.h"
#include "checker/TypeChecker.h"
#include "frontend/modules/BuiltinModules.h"
#include "checker/ValueChecks.h"
#include "frontend/ast/NodeCast.h"
#include "frontend/StringInterpolation.h"

namespace vesk {

namespace {

bool isKind(const std::shared_ptr<Type>& type, TypeKind kind) { return type->kind == kind; }

bool isNumber(const Type& type) { return type.kind == TypeKind::Int || type.kind == TypeKind::Float; }

bool isDivisionByLiteralZero(const Expression* right) {
    auto* literal = dynamic_cast<const LiteralExpr*>(right);
    return literal && literal->kind == LiteralExpr::Int && literal->intValue == 0;
}

struct BinaryTyping {
    const std::shared_ptr<Type>* type;
    ResolvedOp op; // Generic: leave the node's code as it is
};

// The arithmetic rows: string wins for "+", then any (the sum of an unknown is unknown),
// then float, then int. A float and an int operand take the float code: the int is converted.
BinaryTyping arithmetic(const Type& l, const Type& r, bool plus, ResolvedOp intOp, ResolvedOp floatOp) {
    if (plus && (l.kind == TypeKind::String || r.kind == TypeKind::String))
        return {&Type::String(), ResolvedOp::StringConcat};
    if (l.kind == TypeKind::Any || r.kind == TypeKind::Any) return {&Type::Any(), ResolvedOp::Generic};
    if (l.kind == TypeKind::Float || r.kind == TypeKind::Float)
        return {&Type::Float(), isNumber(l) && isNumber(r) ? floatOp : ResolvedOp::Generic};
    return {&Type::Int(), l.kind == TypeKind::Int && r.kind == TypeKind::Int ? intOp : ResolvedOp::Generic};
}

BinaryTyping comparison(const Type& l, const Type& r, ResolvedOp intOp, ResolvedOp floatOp) {
    ResolvedOp op = ResolvedOp::Generic;
    if (l.kind == TypeKind::Int && r.kind == TypeKind::Int) op = intOp;
    else if (isNumber(l) && isNumber(r)) op = floatOp;
    return {&Type::Boolean(), op};
}

BinaryTyping typeBinary(TokenType op, const Type& l, const Type& r) {
    const bool bothInt = l.kind == TypeKind::Int && r.kind == TypeKind::Int;
    switch (op) {
    case TokenType::Plus: return arithmetic(l, r, true, ResolvedOp::IntAdd, ResolvedOp::FloatAdd);
    case TokenType::Minus: return arithmetic(l, r, false, ResolvedOp::IntSub, ResolvedOp::FloatSub);
    case TokenType::Star: return arithmetic(l, r, false, ResolvedOp::IntMul, ResolvedOp::FloatMul);
    case TokenType::Slash: return arithmetic(l, r, false, ResolvedOp::IntDiv, ResolvedOp::FloatDiv);
    case TokenType::Percent:
        if (bothInt) return {&Type::Int(), ResolvedOp::IntMod};
        // A float operand makes a float remainder, like the other arithmetic operators.
        if (isNumber(l) && isNumber(r)) return {&Type::Float(), ResolvedOp::Generic};
        return {&Type::Int(), ResolvedOp::Generic};
    case TokenType::EqualEqual: return {&Type::Boolean(), bothInt ? ResolvedOp::IntEq : ResolvedOp::Generic};
    case TokenType::NotEqual: return {&Type::Boolean(), bothInt ? ResolvedOp::IntNe : ResolvedOp::Generic};
    case TokenType::Less: return comparison(l, r, ResolvedOp::IntLt, ResolvedOp::FloatLt);
    case TokenType::LessEqual: return comparison(l, r, ResolvedOp::IntLe, ResolvedOp::FloatLe);
    case TokenType::Greater: return comparison(l, r, ResolvedOp::IntGt, ResolvedOp::FloatGt);
    case TokenType::GreaterEqual: return comparison(l, r, ResolvedOp::IntGe, ResolvedOp::FloatGe);
    case TokenType::AndAnd:
    case TokenType::OrOr: return {&Type::Boolean(), ResolvedOp::Generic};
    default: return {&Type::Any(), ResolvedOp::Generic};
    }
}

} // namespace

void TypeChecker::visit(LiteralExpr& node) {
    switch (node.kind) {
    case LiteralExpr::Int: node.staticType = Type::Int(); break;
    case LiteralExpr::Float: node.staticType = Type::Float(); break;
    case LiteralExpr::String:
        node.staticType = Type::String();
        if (node.text.find('{') != std::string::npos) checkInterpolation(node);
        break;
    case LiteralExpr::Boolean: node.staticType = Type::Boolean(); break;
    default: node.staticType = Type::Null(); break;
    }
}

// A part that holds more than its expression ("{\"k\": 1}", "{1, 2}") is not expanded at run
// time: the text after the expression is reported. A lone unknown name before it is left
// alone ("p { color: red }" is text that happens to hold braces).
void TypeChecker::checkInterpolation(const LiteralExpr& node) {
    std::vector<InterpolationLeftover> leftovers;
    splitInterpolation(node.text, 0, &leftovers);
    for (const InterpolationLeftover& leftover : leftovers) {
        auto* name = nodeAs<IdentifierExpr>(leftover.expression.get());
        if (name && !currentScope->lookup(name->name)) continue;
        diagnostics.error("E0007",
                          "unexpected text after the interpolated expression: '" +
                              node.text.substr(leftover.from, leftover.to - leftover.from) + "'",
                          locateInStringLiteral(diagnostics, node.location, leftover.from, leftover.to),
                          {{"help", "braces in a string hold one expression; '\\{' writes a '{' and '\\}' a '}'"}});
    }
}

void TypeChecker::visit(IdentifierExpr& node) {
    if (Symbol* symbol = currentScope->lookup(node.name)) {
        node.staticType = symbol->type;
        if (!notYetDeclared.empty() && !deferredDepth) checkDeclaredYet(node.name, symbol->location, node.location);
        if (deferredDepth && usesOwner) recordRead(node.name, symbol->location);
        return;
    }
    std::vector<DiagnosticNote> notes;
    if (isModuleObjectName(node.name))
        notes.push_back({"help", "'" + node.name + "' is a built-in module, which a file loads with 'use': write 'use " +
                                     node.name + "' at the top of the file"});
    diagnostics.error("E0017", "undefined variable or symbol '" + node.name + "'", node.location, std::move(notes));
    node.staticType = Type::Error();
}

// Whether `name` is what `use name` of a built-in module defines (web defines no object of its
// name). Asked on an error only: the module is declared into a checker of its own.
bool TypeChecker::isModuleObjectName(const std::string& name) {
    if (!findBuiltinModule(name)) return false;
    DiagnosticEngine scratch;
    TypeChecker probe(scratch);
    probe.loadModule(name, SourceLocation());
    return probe.getGlobalScope()->lookup(name) != nullptr;
}

// Left-leaning chains (operands, callees, member and index objects, postfix operands)
// are collected on chainStack down to their innermost expression, which is visited
// normally; then each link is typed from the inside out. This is the order a recursive
// visit would take, without a native frame per link.
void TypeChecker::visitChain(Expression& top, LinkKind kind) {
    const size_t base = chainStack.size();
    Expression* node = &top;
    for (;;) {
        chainStack.push_back({node, kind});
        Expression* inner = nullptr;
        switch (kind) {
        case LinkKind::Binary: inner = static_cast<BinaryExpr*>(node)->left.get(); break;
        case LinkKind::Unary: inner = static_cast<UnaryExpr*>(node)->operand.get(); break;
        case LinkKind::Call: inner = static_cast<CallExpr*>(node)->callee.get(); break;
        case LinkKind::Member: inner = static_cast<MemberExpr*>(node)->object.get(); break;
        case LinkKind::Index: inner = static_cast<IndexExpr*>(node)->object.get(); break;
        }
        if (!inner) break;
        bool link = true;
        switch (inner->nodeKind) {
        case NodeKind::BinaryExpr: kind = LinkKind::Binary; break;
        case NodeKind::MemberExpr: kind = LinkKind::Member; break;
        case NodeKind::CallExpr: kind = LinkKind::Call; break;
        case NodeKind::IndexExpr: kind = LinkKind::Index; break;
        case NodeKind::UnaryExpr: kind = LinkKind::Unary; break;
        default: link = false; break;
        }
        if (!link) {
            inner->accept(*this);
            break;
        }
        node = inner;
    }
    // Finishing a link may run nested chains above `i`; they leave the stack as they found it.
    for (size_t i = chainStack.size(); i-- > base;) {
        ChainLink link = chainStack[i];
        switch (link.kind) {
        case LinkKind::Binary: finishBinary(*static_cast<BinaryExpr*>(link.node)); break;
        case LinkKind::Unary: finishUnary(*static_cast<UnaryExpr*>(link.node)); break;
        case LinkKind::Call: finishCall(*static_cast<CallExpr*>(link.node)); break;
        case LinkKind::Member: finishMember(*static_cast<MemberExpr*>(link.node)); break;
        case LinkKind::Index: finishIndex(*static_cast<IndexExpr*>(link.node)); break;
        }
    }
    chainStack.resize(base);
}

void TypeChecker::visit(BinaryExpr& node) { visitChain(node, LinkKind::Binary); }
void TypeChecker::visit(UnaryExpr& node) { visitChain(node, LinkKind::Unary); }
void TypeChecker::visit(CallExpr& node) { visitChain(node, LinkKind::Call); }
void TypeChecker::visit(MemberExpr& node) { visitChain(node, LinkKind::Member); }
void TypeChecker::visit(IndexExpr& node) { visitChain(node, LinkKind::Index); }

void TypeChecker::finishBinary(BinaryExpr& node) {
    visitExpression(node.right);
    if (!node.left || !node.right || !node.left->staticType || !node.right->staticType) {
        node.staticType = Type::Error();
        return;
    }
    if ((node.op == TokenType::Slash || node.op == TokenType::Percent) && isDivisionByLiteralZero(node.right.get()))
        diagnostics.error("E0026", node.op == TokenType::Slash ? "division by zero" : "modulo by zero",
                          node.right->location);
    BinaryTyping typing = typeBinary(node.op, *node.left->staticType, *node.right->staticType);
    node.staticType = *typing.type;
    if (typing.op != ResolvedOp::Generic) node.resolvedOp = resolvedOpValue(typing.op);
}

void TypeChecker::finishUnary(UnaryExpr& node) {
    if (node.op == TokenType::Not) node.staticType = Type::Boolean();
    else if (node.operand && node.operand->staticType) node.staticType = node.operand->staticType;
    else node.staticType = Type::Int();
}

void TypeChecker::finishCall(CallExpr& node) {
    for (const auto& argument : node.arguments) visitExpression(argument);
    const std::shared_ptr<Type> callee = node.callee ? node.callee->staticType : nullptr;
    if (!callee || isKind(callee, TypeKind::Any)) node.staticType = Type::Any();
    else if (isKind(callee, TypeKind::Function)) {
        const auto& function = static_cast<FunctionType&>(*callee);
        checkCall(node, function);
        node.staticType = function.returnType;
    } else if (isKind(callee, TypeKind::Class) && !static_cast<const ClassType&>(*callee).declaredByProgram)
        node.staticType = callee; // a built-in class the run makes by its call (Error("..."))
    else if (isKind(callee, TypeKind::Class)) refuseClassCall(node, static_cast<const ClassType&>(*callee));
    else if (isKind(callee, TypeKind::Error)) node.staticType = Type::Error(); // reported where it arose
    else {
        diagnostics.error("E0024", "cannot call non-function type '" + callee->toString() + "'", node.location);
        node.staticType = Type::Error();
    }
    // What a typed channel gives is whatever another thread sent: checked when received.
    auto* member = nodeAs<MemberExpr>(node.callee.get());
    if (member && member->object && member->object->staticType && isKind(member->object->staticType, TypeKind::Class) &&
        member->object->staticType->name == "Channel" && (member->member == "receive" || member->member == "receiveTimeout"))
        node.resultCheck = valueCheckFor(node.staticType, nullptr);
}

// A class of the program is no function: its instances come from `new`, and the value of a
// class-typed name is an instance, which cannot be called either.
void TypeChecker::refuseClassCall(CallExpr& node, const ClassType& type) {
    std::vector<DiagnosticNote> notes;
    auto* name = nodeAs<const IdentifierExpr>(node.callee.get());
    Symbol* symbol = name ? currentScope->lookup(name->name) : nullptr;
    if (symbol && symbol->kind == SymbolKind::Class)
        notes.push_back({"help", "an instance of a class is made with 'new': write 'new " + name->name + "()'"});
    diagnostics.error("E0024", "cannot call non-function type '" + type.toString() + "'", node.location,
                      std::move(notes));
    node.staticType = Type::Error();
}

void TypeChecker::finishIndex(IndexExpr& node) {
    visitExpression(node.index);
    const auto& object = node.object ? node.object->staticType : nullptr;
    if (object && isKind(object, TypeKind::Array)) node.staticType = static_cast<ArrayType&>(*object).element;
    else node.staticType = Type::Any();
}

void TypeChecker::visit(NewExpr& node) {
    for (const auto& argument : node.arguments) visitExpression(argument);
    node.staticType = resolveType(node.className, node.location);
    // Only the program's classes have a declaration `new` can make an instance from; anything
    // else would be an instance of that name with no fields and no methods.
    const auto* made = dynamic_cast<const ClassType*>(node.staticType.get());
    // A name of unknown type (from a module that did not parse) is left alone.
    bool unknown = isKind(node.staticType, TypeKind::Error) || isKind(node.staticType, TypeKind::Any);
    if (!unknown && (!made || !made->declaredByProgram)) return refuseNew(node);
    Symbol* symbol = currentScope->lookup(node.className);
    if (!symbol || symbol->kind != SymbolKind::Class) return;
    if (!notYetDeclared.empty() && !deferredDepth) checkDeclaredYet(node.className, symbol->location, node.location);
    // `new` runs the class's field initializers.
    if (deferredDepth && usesOwner) recordRead(node.className, symbol->location);
    if (auto* type = dynamic_cast<const ClassType*>(symbol->type.get()); type && type->declaredByProgram)
        recordRun(type, "creating '" + node.className + "'", node.location, declaredYet(node.className, symbol->location));
}

void TypeChecker::refuseNew(NewExpr& node) {
    std::vector<DiagnosticNote> notes;
    if (isKind(node.staticType, TypeKind::Array))
        notes.push_back({"help", "a list is made by a literal: write '[]' for an empty one"});
    diagnostics.error("E0014", "cannot make an instance of '" + node.className + "': 'new' makes instances of classes",
                      node.location, std::move(notes));
    node.staticType = Type::Error();
}

void TypeChecker::visit(ArrayLiteralExpr& node) {
    for (const auto& element : node.elements) visitExpression(element);
    // The elements' type when they all print alike; any other mix is any[], so no element is
    // taken for a kind it is not ([1, "a"][1] is no int).
    std::shared_ptr<Type> element;
    if (!node.elements.empty() && node.elements.front()) element = node.elements.front()->staticType;
    if (element) {
        const std::string shared = element->toString();
        for (const auto& other : node.elements)
            if (!other || !other->staticType || other->staticType->toString() != shared) {
                element = nullptr;
                break;
            }
    }
    node.staticType = Type::makeArray(element ? element : Type::Any());
}

void TypeChecker::visit(TupleExpr& node) {
    std::vector<std::shared_ptr<Type>> elements;
    elements.reserve(node.elements.size());
    for (const auto& element : node.elements) {
        visitExpression(element);
        elements.push_back(element && element->staticType ? element->staticType : Type::Any());
        // A tuple's elements are what its type says: a float element holds a float.
        if (element) convertFloatCalls(element.get());
    }
    node.staticType = Type::makeTuple(std::move(elements));
}

void TypeChecker::visit(RangeExpr& node) {
    visitExpression(node.start);
    visitExpression(node.end);
    auto typeOf = [](const std::shared_ptr<Expression>& e) { return e && e->staticType ? e->staticType : Type::Any(); };
    node.staticType = Type::makeTuple({typeOf(node.start), typeOf(node.end)});
}

void TypeChecker::visit(AwaitExpr& node) {
    visitExpression(node.operand);
    node.staticType = Type::Any();
}

} // namespace vesk
