// Literals, names, operators, indexing, array and tuple literals, ranges.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ScopeResolver.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/IntTreeCompiler.h"
#include "runtime/interpreter/FloatArithmetic.h"
#include "runtime/objects/ArrayObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk {

namespace {

// An operand that is itself an operator link still to be folded, as opposed to one whose
// evaluation is a single step (a name, a constant, an integer pair on its shortcut).
bool isChainLink(const ExprPtr& operand) {
    return operand && operand->nodeKind == NodeKind::BinaryExpr && operand->runtimeShortcut != IntOperandsShortcut;
}

// Whether the left spine below `node` holds more operator links than evaluation may nest
// natively; shorter chains recurse, which is quickest.
bool isLongChain(const BinaryExpr& node) {
    constexpr int NATIVE_CHAIN = 32;
    const BinaryExpr* link = &node;
    for (int length = 0; isChainLink(link->left); ++length) {
        if (length == NATIVE_CHAIN) return true;
        link = static_cast<const BinaryExpr*>(link->left.get());
    }
    return false;
}

// The links of one chain, outermost first. They share one buffer per thread that grows as
// needed: a chain evaluated inside another (in a call argument) stacks its links on top.
class ChainLinks {
public:
    ChainLinks() : base_(buffer().size()) {}
    ~ChainLinks() { buffer().resize(base_); }
    ChainLinks(const ChainLinks&) = delete;
    ChainLinks& operator=(const ChainLinks&) = delete;

    void push(BinaryExpr* link) { buffer().push_back(link); }
    size_t size() const { return buffer().size() - base_; }
    BinaryExpr& operator[](size_t i) const { return *buffer()[base_ + i]; }

private:
    static std::vector<BinaryExpr*>& buffer() {
        thread_local std::vector<BinaryExpr*> links;
        return links;
    }
    size_t base_;
};

} // namespace

void Interpreter::visit(LiteralExpr& node) {
    auto constant = [&](Value value) {
        if (!node.runtimeCache) {
            node.runtimeCache = std::make_unique<ConstantCache>(value);
            node.runtimeShortcut = ConstantShortcut;
        }
        lastValue = value;
    };
    switch (node.kind) {
    case LiteralExpr::Int: constant(Value::fromInt(node.intValue)); return;
    case LiteralExpr::Float: constant(Value::fromFloat(node.floatValue)); return;
    case LiteralExpr::Boolean: constant(Value::fromBool(node.text == "true")); return;
    case LiteralExpr::Null: constant(Value()); return;
    case LiteralExpr::String: {
        auto& cache = nodeCache<LiteralCache>(node, [&] {
            auto made = std::make_unique<LiteralCache>();
            made->plain = node.text.find_first_of("{\\") == std::string::npos;
            return made;
        });
        if (cache.plain) {
            if (cache.run == runId && fastPaths) [[likely]] {
                lastValue = cache.made;
                return;
            }
            lastValue = makeString(node.text);
            if (fastPaths) {
                pin(lastValue);
                cache.made = lastValue;
                cache.run = runId;
                node.runtimeShortcut = PlainStringShortcut;
            }
            return;
        }
        if (!cache.plan) {
            cache.plan = std::make_unique<InterpolationPlan>();
            cache.plan->build(node.text, 0);
        }
        lastValue = makeString(runInterpolation(node.text, *cache.plan));
        return;
    }
    }
    lastValue = Value();
}

Value* Interpreter::resolveAlongChain(VariableCache& variable) {
    // The search is kept out of line, so a read by address does not pay for its registers.
    auto search = [this, &variable]() __attribute__((noinline)) -> Value* {
        if (Value* global = knownGlobal(variable)) return global;
        uint64_t bits = variable.bits;
        unsigned hops = 0;
        for (Environment* scope = currentEnv; scope; scope = scope->parent, ++hops) {
            if (scope == globalEnv) {
                if (variable.run == runId) return variable.global;
                // A global's storage never moves: it is remembered for this run.
                Value* found = scope->findLocal(variable.name);
                if (found) {
                    variable.run = runId;
                    variable.global = found;
                }
                return found;
            }
            if (!scope->mayBind(bits)) continue;
            if (Value* found = scope->findLocal(variable.name)) {
                // The innermost scope's slot of a name without an address, or the slot at an
                // address whose scope bound the name in another order than the resolver saw
                // (a sibling method bound on demand first): read there next time.
                if (variable.addressed ? hops == variable.depth : scope == currentEnv)
                    for (uint8_t i = 0; i < scope->count; ++i)
                        if (&scope->slots[i].value == found) variable.slot = i;
                return found;
            }
            if (scope->lazy)
                if (Value* made = scope->lazy->bind(*scope, variable.name)) return made;
        }
        return nullptr;
    };
    // `resolve` has tried the address already. A global read in a method goes past the
    // method's scope when that cannot bind the name: its name bits tell at once for most names;
    // for one whose bits the scope's other names happen to cover, its bindings and the methods
    // it may bind on demand are asked.
    if (uint8_t out = variable.methodDepth) {
        Environment* scope = currentEnv;
        while (--out && scope) scope = scope->parent;
        if (scope && scope->parent == globalEnv && variable.run == runId &&
            (!scope->mayBind(variable.bits) ||
             (!scope->findLocal(variable.name) && !(scope->lazy && scope->lazy->binds(*scope, variable.name)))))
            return variable.global;
    }
    if (variable.depth == 0)
        if (Value* global = knownGlobal(variable)) return global; // top-level code reads these all the time
    return search();
}

void Interpreter::visit(IdentifierExpr& node) {
    auto& variable = nodeCache<VariableCache>(node, [&] { return std::make_unique<VariableCache>(Name(node.name)); });
    node.runtimeShortcut = VariableShortcut;
    const Value* found = resolve(variable);
    lastValue = found ? *found : Value();
}

Value Interpreter::binaryGeneric(TokenType op, Value left, Value right, const SourceLocation& location) {
    bool anyFloat = left.tag == ValueType::Float || right.tag == ValueType::Float;
    if ((refusesArithmetic(left) || refusesArithmetic(right)) && op != TokenType::EqualEqual && op != TokenType::NotEqual &&
        op != TokenType::AndAnd && op != TokenType::OrOr && !(op == TokenType::Plus && (left.isString() || right.isString())))
        return heapOperands(op, left, right, location);
    switch (op) {
    case TokenType::Plus:
        if (left.tag == ValueType::String || right.tag == ValueType::String) {
            return concatenate(left, right);
        }
        if (anyFloat) return Value::fromFloat(numberOf(left) + numberOf(right));
        return Value::fromInt(wrapAdd(left.integer, right.integer));
    case TokenType::Minus:
        if (anyFloat) return Value::fromFloat(numberOf(left) - numberOf(right));
        return Value::fromInt(wrapSub(left.integer, right.integer));
    case TokenType::Star:
        if (anyFloat) return Value::fromFloat(numberOf(left) * numberOf(right));
        return Value::fromInt(wrapMul(left.integer, right.integer));
    case TokenType::Slash:
        if (anyFloat) return Value::fromFloat(numberOf(left) / numberOf(right));
        if (right.integer == 0) {
            runtimeError("E0026", "division by zero", location);
            return Value();
        }
        return Value::fromInt(wrapDiv(left.integer, right.integer));
    case TokenType::Percent:
        if (anyFloat) return Value::fromFloat(std::fmod(numberOf(left), numberOf(right)));
        if (right.integer == 0) {
            runtimeError("E0026", "modulo by zero", location);
            return Value();
        }
        return Value::fromInt(wrapMod(left.integer, right.integer));
    case TokenType::EqualEqual: return Value::fromBool(left == right);
    case TokenType::NotEqual: return Value::fromBool(!(left == right));
    case TokenType::Less:
        return Value::fromBool(anyFloat ? numberOf(left) < numberOf(right) : left.integer < right.integer);
    case TokenType::Greater:
        return Value::fromBool(anyFloat ? numberOf(left) > numberOf(right) : left.integer > right.integer);
    case TokenType::LessEqual:
        return Value::fromBool(anyFloat ? numberOf(left) <= numberOf(right) : left.integer <= right.integer);
    case TokenType::GreaterEqual:
        return Value::fromBool(anyFloat ? numberOf(left) >= numberOf(right) : left.integer >= right.integer);
    case TokenType::AndAnd: return Value::fromBool(left.isTruthy() && right.isTruthy());
    case TokenType::OrOr: return Value::fromBool(left.isTruthy() || right.isTruthy());
    default: return Value();
    }
}

Value Interpreter::rootedGeneric(const BinaryExpr& node, Value left, Value right) {
    if (controlSignal == ControlSignal::Throw) [[unlikely]] return Value(); // an operand threw
    size_t mark = tempRoots.size();
    if (left.isHeap()) tempRoots.push_back(left);
    if (right.isHeap()) tempRoots.push_back(right);
    Value result = binaryGeneric(node.op, left, right, node.location);
    truncateRoots(mark);
    return result;
}

Value Interpreter::textComparisonAgain(const BinaryExpr& node, Value operand, bool literalLeft) {
    // The literal has no effects, so only its value depends on when it is read: a literal on the
    // right is read after the operand, and reads as null while a signal is pending.
    Value text;
    if (literalLeft || controlSignal == ControlSignal::None) {
        if (operand.isHeap()) tempRoots.push_back(operand);
        visit(static_cast<LiteralExpr&>(literalLeft ? *node.left : *node.right));
        text = lastValue;
        if (operand.isHeap()) tempRoots.pop_back();
    }
    return literalLeft ? genericOperation(node, text, operand) : genericOperation(node, operand, text);
}

Value Interpreter::rootedJoin(Value left, Value right) {
    if (left.isHeap()) tempRoots.push_back(left);
    if (right.isHeap()) tempRoots.push_back(right);
    Value result = concatenate(left, right);
    if (right.isHeap()) tempRoots.pop_back();
    if (left.isHeap()) tempRoots.pop_back();
    return result;
}

Value Interpreter::zeroDivisor(const BinaryExpr& node) {
    if (controlSignal == ControlSignal::Throw) [[unlikely]] return Value(); // the divisor threw
    runtimeError("E0026", ResolvedOp(node.resolvedOp) == ResolvedOp::IntDiv ? "division by zero" : "modulo by zero",
                  node.location);
    return Value();
}

namespace {

bool isIntOperation(ResolvedOp op) { return op >= ResolvedOp::IntAdd && op <= ResolvedOp::IntNe; }

} // namespace

// The right operand of `node`, evaluated with the left one's value kept reachable.
[[gnu::always_inline]] inline Value Interpreter::rightOperand(const BinaryExpr& node, Value left) {
    if (!left.isHeap()) return evaluate(node.right);
    tempRoots.push_back(left);
    Value right = evaluate(node.right);
    tempRoots.pop_back();
    return right;
}

namespace {

// The text a join appends for `piece` when it is a string or an int (written into `digits` as
// toString writes it); false for anything else.
[[gnu::always_inline]] inline bool joinedPiece(const Value& piece, char (&digits)[24], std::string_view& text) {
    if (piece.tag == ValueType::String && piece.object) {
        text = textOf(piece);
        return true;
    }
    if (piece.tag != ValueType::Int) return false;
    char* end = std::to_chars(digits, digits + sizeof digits, int64_t(piece.integer)).ptr;
    text = std::string_view(digits, size_t(end - digits));
    return true;
}

} // namespace

Value Interpreter::concatPair(BinaryExpr& node) {
    if (node.left->runtimeShortcut == ConcatPairShortcut) return concatTriple(node, static_cast<BinaryExpr&>(*node.left));
    Value left = evaluate(node.left);
    return rootedJoin(left, rightOperand(node, left));
}

// `a + b + c` of strings: the operands in order as the two joins take them, then one string
// made of the three texts; the join of `a` and `b` alone is never made. Operands of other
// kinds take the two joins.
Value Interpreter::concatTriple(BinaryExpr& node, BinaryExpr& inner) {
    Value first = evaluate(inner.left);
    Value second = rightOperand(inner, first);
    char secondDigits[24];
    std::string_view secondText;
    if (first.tag != ValueType::String || !first.object || !joinedPiece(second, secondDigits, secondText)) {
        Value joined = rootedJoin(first, second);
        return rootedJoin(joined, rightOperand(node, joined));
    }
    size_t mark = tempRoots.size();
    tempRoots.push_back(first);
    if (second.isHeap()) tempRoots.push_back(second);
    Value third = evaluate(node.right);
    if (third.isHeap()) tempRoots.push_back(third);
    char thirdDigits[24];
    std::string_view thirdText;
    Value result;
    if (joinedPiece(third, thirdDigits, thirdText)) {
        result = Value(collector.joinStrings(*static_cast<const StringObject*>(first.object), secondText, thirdText));
    } else {
        Value joined = concatenate(first, second);
        tempRoots.push_back(joined);
        result = concatenate(joined, third);
    }
    truncateRoots(mark);
    return result;
}

void Interpreter::visit(BinaryExpr& node) {
    // Integer operations chosen by the checker: both sides are ints, so nothing needs rooting.
    auto op = ResolvedOp(node.resolvedOp);
    if (node.runtimeShortcut == IntPairShortcut) {
        int64_t a = evaluate(node.left).integer;
        int64_t b = evaluate(node.right).integer;
        lastValue = totalIntOperation(op, a, b);
        return;
    }
    if (node.runtimeShortcut == GenericPairShortcut) {
        Value left = evaluate(node.left);
        lastValue = genericOperation(node, left, rightOperand(node, left));
        return;
    }
    if (node.runtimeShortcut == FloatPairShortcut) {
        double a = numberOf(evaluate(node.left));
        double b = numberOf(evaluate(node.right));
        lastValue = floatOperation(op, a, b);
        return;
    }
    const bool longChain = isLongChain(node);
    if (isFloatOperation(op) && !longChain) {
        double a = numberOf(evaluate(node.left));
        double b = numberOf(evaluate(node.right));
        if (!node.runtimeCache && controlSignal == ControlSignal::None && fastPaths && !IntTreeCompiler::compile(node) &&
            node.runtimeCache)
            node.runtimeShortcut = FloatPairShortcut;
        lastValue = floatOperation(op, a, b);
        return;
    }
    if (isIntOperation(op) && !longChain) {
        int64_t a = evaluate(node.left).integer;
        int64_t b = evaluate(node.right).integer;
        if (!node.runtimeCache && controlSignal == ControlSignal::None && fastPathsEnabled()) {
            IntTreeCompiler::compile(node);
            if (node.runtimeShortcut == NoShortcut && node.runtimeCache && isTotalIntOperation(op))
                node.runtimeShortcut = IntPairShortcut;
        }
        if (isTotalIntOperation(op)) [[likely]] {
            lastValue = totalIntOperation(op, a, b);
        } else if (b == 0) {
            lastValue = zeroDivisor(node);
        } else {
            lastValue = Value::fromInt(op == ResolvedOp::IntDiv ? wrapDiv(a, b) : wrapMod(a, b));
        }
        return;
    }
    // The result of one link from its left operand's value: evaluates the right operand
    // (with the left one rooted) and applies the operator.
    auto apply = [this](BinaryExpr& node, Value left) -> Value {
        auto op = ResolvedOp(node.resolvedOp);
        if (isTotalIntOperation(op)) return totalIntOperation(op, left.integer, evaluate(node.right).integer);
        Value right = rightOperand(node, left);
        // Typed fast paths chosen by the checker: no tag tests.
        if (isFloatOperation(op)) return floatOperation(op, numberOf(left), numberOf(right));
        switch (op) {
        case ResolvedOp::IntDiv:
            if (right.integer == 0) {
                if (controlSignal == ControlSignal::Throw) return Value(); // the divisor threw
                runtimeError("E0026", "division by zero", node.location);
                return Value();
            }
            return Value::fromInt(wrapDiv(left.integer, right.integer));
        case ResolvedOp::IntMod:
            if (right.integer == 0) {
                if (controlSignal == ControlSignal::Throw) return Value();
                runtimeError("E0026", "modulo by zero", node.location);
                return Value();
            }
            return Value::fromInt(wrapMod(left.integer, right.integer));
        case ResolvedOp::StringConcat: return rootedJoin(left, right);
        default: break;
        }
        return genericOperation(node, left, right);
    };
    if (!longChain) {
        lastValue = apply(node, evaluate(node.left));
        if (op == ResolvedOp::StringConcat && fastPaths && controlSignal == ControlSignal::None)
            node.runtimeShortcut = ConcatPairShortcut;
        // A generic operation on operands read in place or compiled is compiled for the next
        // evaluation.
        // Otherwise, its operands are evaluated as they come (GenericPairShortcut).
        if (op == ResolvedOp::Generic && !node.runtimeCache && controlSignal == ControlSignal::None && fastPaths &&
            !IntTreeCompiler::compile(node) && node.runtimeCache && node.runtimeShortcut == NoShortcut)
            node.runtimeShortcut = GenericPairShortcut;
        return;
    }
    // A long chain "a + b + c + ...": its links hang off the left spine. They are gathered
    // and applied from the innermost one out in a loop, so a chain of any length takes no
    // native stack per link. The innermost link is evaluated as usual, shortcuts and all.
    ChainLinks links;
    BinaryExpr* link = &node;
    while (isChainLink(static_cast<BinaryExpr&>(*link->left).left)) {
        links.push(link);
        link = static_cast<BinaryExpr*>(link->left.get());
    }
    links.push(link);
    Value value = evaluate(link->left);
    for (size_t i = links.size(); i-- > 0;) value = apply(links[i], value);
    lastValue = value;
}

void Interpreter::visit(UnaryExpr& node) {
    if (node.op == TokenType::PlusPlus || node.op == TokenType::MinusMinus) {
        // A name holding an int, seen before: stepped where it is stored, found once.
        if (fastPaths && node.runtimeCache) [[likely]] {
            if (VariableCache* variable = static_cast<TargetCache*>(node.runtimeCache.get())->variable.get()) {
                Value* slot = resolve(*variable);
                if (slot && slot->tag == ValueType::Int) {
                    int64_t old = slot->integer;
                    slot->integer = node.op == TokenType::PlusPlus ? wrapAdd(old, 1) : wrapSub(old, 1);
                    lastValue = Value::fromInt(node.isPrefix ? slot->integer : old);
                    return;
                }
            }
        }
        if (node.operand &&
            (node.operand->nodeKind == NodeKind::IndexExpr || node.operand->nodeKind == NodeKind::MemberExpr)) {
            lastValue = stepPlace(node);
            return;
        }
    }
    Value operand = evaluate(node.operand);
    switch (node.op) {
    case TokenType::Not:
    case TokenType::Minus:
        if (node.op == TokenType::Not) {
            lastValue = Value::fromBool(!operand.isTruthy());
        } else if (refusesArithmetic(operand)) [[unlikely]] {
            lastValue = heapOperand(node.op, operand, node.location);
        } else {
            lastValue = operand.tag == ValueType::Float ? Value::fromFloat(-operand.number)
                                                         : Value::fromInt(wrapSub(0, operand.integer));
        }
        // Later runs: a constant when the operand is one (`-1.5`), else a compiled tree.
        if (!node.runtimeCache && controlSignal == ControlSignal::None && fastPaths && node.operand) {
            if (node.operand->runtimeShortcut == ConstantShortcut) {
                node.runtimeCache = std::make_unique<ConstantCache>(lastValue);
                node.runtimeShortcut = ConstantShortcut;
            } else {
                IntTreeCompiler::compile(node);
            }
        }
        return;
    case TokenType::PlusPlus:
    case TokenType::MinusMinus: {
        auto& target = nodeCache<TargetCache>(node, [&] {
            auto made = std::make_unique<TargetCache>();
            if (auto* identifier = nodeAs<IdentifierExpr>(node.operand.get())) {
                made->variable = std::make_unique<VariableCache>(Name(identifier->name));
                copyAddress(*identifier, *made->variable);
            }
            return made;
        });
        if (!target.variable) {
            lastValue = operand;
            return;
        }
        Value updated = stepped(node.op, operand, node.location);
        if (refusesArithmetic(operand)) [[unlikely]] {
            lastValue = updated;
            return;
        }
        if (Value* slot = resolve(*target.variable)) *slot = updated;
        lastValue = node.isPrefix ? updated : operand.tag == ValueType::Float ? operand : Value::fromInt(operand.integer);
        return;
    }
    default: lastValue = operand; return;
    }
}

void Interpreter::visit(IndexExpr& node) {
    Value object = evaluate(node.object);
    tempRoots.push_back(object);
    if (!node.index || controlSignal != ControlSignal::None) {
        tempRoots.pop_back();
        lastValue = Value();
        return;
    }
    Value index = evaluate(node.index);
    tempRoots.pop_back();
    lastValue = elementAt(object, index, node);
    // `x[i]` of a name and an index that only reads (a field or an element read in place too):
    // later reads take the element in place; so do chains of such reads (`x[i][j]`), up to a
    // few levels.
    if (fastPaths && node.object && !node.runtimeCache &&
        (readsOnly(node.index.get()) || node.index->runtimeShortcut == ElementShortcut ||
         node.index->runtimeShortcut == FieldShortcut) &&
        elementChainDepth(*node.object) < ELEMENT_CHAIN_DEPTH)
        IntTreeCompiler::compile(node);
}

int Interpreter::elementChainDepth(const Expression& object) {
    int depth = 0;
    const Expression* inner = &object;
    for (; inner->runtimeShortcut == ElementShortcut; inner = static_cast<const IndexExpr*>(inner)->object.get()) ++depth;
    return inner->runtimeShortcut == VariableShortcut || inner->runtimeShortcut == FieldShortcut ? depth
                                                                                                 : ELEMENT_CHAIN_DEPTH;
}

Value Interpreter::elementAt(Value object, Value index, IndexExpr& node) {
    auto* array = object.as<ArrayObject>();
    if (!array || index.tag != ValueType::Int) return Value();
    if (index.integer >= 0 && uint64_t(index.integer) < array->elements.size()) [[likely]]
        return array->elements[size_t(index.integer)];
    runtimeError("E0027",
                 "index out of bounds: index " + std::to_string(int64_t(index.integer)) + " is out of range for list of size " +
                     std::to_string(array->elements.size()),
                 node.index->location);
    return Value();
}

namespace {

// Evaluates `elements` onto the temporary roots and returns them as one vector, still rooted.
template <typename Evaluate>
std::vector<Value> evaluateElements(RootStack& roots, const ExprList& elements, Evaluate evaluate) {
    size_t mark = roots.size();
    for (const auto& element : elements) roots.push_back(evaluate(element));
    return roots.view(mark).toVector();
}

} // namespace

void Interpreter::visit(ArrayLiteralExpr& node) {
    size_t mark = tempRoots.size();
    std::vector<Value> values = evaluateElements(tempRoots, node.elements, [&](const ExprPtr& e) { return evaluate(e); });
    Value array(collector.allocate<ArrayObject>(std::move(values)));
    truncateRoots(mark);
    lastValue = array;
}

void Interpreter::visit(TupleExpr& node) {
    // The elements wait on the roots until the tuple takes a copy of them into its own cell.
    size_t mark = tempRoots.size();
    for (const auto& element : node.elements) tempRoots.push_back(evaluate(element));
    Value tuple(collector.allocateTuple(tempRoots.view(mark)));
    truncateRoots(mark);
    lastValue = tuple;
}

void Interpreter::visit(RangeExpr& node) {
    size_t mark = tempRoots.size();
    tempRoots.push_back(evaluate(node.start));
    tempRoots.push_back(evaluate(node.end));
    Value tuple(collector.allocateTuple(tempRoots.view(mark)));
    truncateRoots(mark);
    lastValue = tuple;
}

} // namespace vesk
