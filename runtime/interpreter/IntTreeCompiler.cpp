#include "runtime/interpreter/IntTreeCompiler.h"

#include "frontend/ast/NodeCast.h"
#include "frontend/ast/ResolvedOp.h"
#include "runtime/interpreter/CompoundArithmetic.h"
#include "runtime/interpreter/FloatArithmetic.h"
#include "runtime/interpreter/IntArithmetic.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/StringComparison.h"
#include "runtime/interpreter/TextInPlace.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ScriptTypeName.h"
#include "runtime/objects/StringObject.h"
#include "frontend/ast/Statements.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vesk {

namespace {

using Kind = IntTreeCache::OperandKind;
constexpr size_t INT_OPERATORS = size_t(ResolvedOp::IntNe) - size_t(ResolvedOp::IntAdd) + 1;
constexpr size_t FLOAT_OPERATORS = size_t(ResolvedOp::FloatGe) - size_t(ResolvedOp::FloatAdd) + 1;
constexpr size_t KINDS = IntTreeCache::OPERAND_KINDS;
constexpr size_t PAIRS = KINDS * KINDS;

// `typeof(x) == "text"` (or `!=`, the literal on either side): while the callee's name holds
// the global `typeof`, the answer is told from the kind of `x` (read as `argument`);
// anything else takes `whole`, the comparison of the call's result as any operand's.
struct TypeTestCache : IntTreeCache {
    explicit TypeTestCache(std::string_view text) : test(text) {}
    TypeNameTest test;
    VariableCache* callee = nullptr;
    Operand argument{};
    Eval whole = nullptr;
};

// A comparison whose left operand (or right, beside a literal) is the leaf of `s.substring(i, 1)`
// (Functions::oneByte): the byte is compared where it lies, with no string made and no call;
// anything else takes `whole`, the comparison as it was compiled without this.
struct ByteComparisonCache : IntTreeCache {
    Eval whole = nullptr;
};

} // namespace

// Holds the evaluation functions: one per operator and pair of operand kinds, each a few
// instructions with the operator and the operand reads fixed when it is compiled. A float
// operation reads each operand as a double, converting an int the way the generic path does.
class IntTreeCompiler::Functions {
public:
    template <Kind K> [[gnu::always_inline]] static double number(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Constant) {
            return operand.number;
        } else if constexpr (K == Kind::Variable) {
            const Value* found = interpreter.resolve(*operand.variable);
            return found ? numberOf(*found) : 0.0;
        } else if constexpr (K == Kind::Tree) {
            return numberOf(operand.tree->eval(interpreter, *operand.tree));
        } else {
            return numberOf(read<K>(interpreter, operand));
        }
    }

    // A field or element operand, read as the plain evaluator reads it (see fieldOperand).
    template <Kind K> [[gnu::always_inline]] static Value read(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Field) return interpreter.fieldOperand(*operand.field);
        else return interpreter.elementOperand(*operand.element);
    }

    template <Kind K> [[gnu::always_inline]] static int64_t operand(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Constant) {
            return operand.constant;
        } else if constexpr (K == Kind::Variable) {
            const Value* found = interpreter.resolve(*operand.variable);
            return found ? int64_t(found->integer) : 0;
        } else if constexpr (K == Kind::Tree) {
            return operand.tree->eval(interpreter, *operand.tree).integer;
        } else if constexpr (K == Kind::Element) {
            // An element found in place (ElementCache::inPlace) is taken with no call of its read.
            auto& cache = *static_cast<const ElementCache*>(operand.element->runtimeCache.get());
            if (const Value* found = interpreter.elementInPlace(cache)) [[likely]] return found->integer;
            return cache.read(interpreter, *operand.element, cache).integer;
        } else {
            return read<K>(interpreter, operand).integer;
        }
    }

    template <ResolvedOp OP, Kind L, Kind R>
    [[gnu::always_inline]] static Value intResult(Interpreter& interpreter, const IntTreeCache& tree) {
        int64_t a = operand<L>(interpreter, tree.left);
        int64_t b = operand<R>(interpreter, tree.right);
        if constexpr (OP == ResolvedOp::IntDiv || OP == ResolvedOp::IntMod) {
            if (b == 0) [[unlikely]] return interpreter.zeroDivisor(*tree.node);
            return Value::fromInt(OP == ResolvedOp::IntDiv ? wrapDiv(a, b) : wrapMod(a, b));
        } else {
            return totalIntOperation(OP, a, b);
        }
    }
    template <ResolvedOp OP, Kind L, Kind R> static Value evaluate(Interpreter& interpreter, const IntTreeCache& tree) {
        if constexpr (foundInPlace(L) && foundInPlace(R) && (L != Kind::Constant || R != Kind::Constant)) {
            // Names and elements found where they lie (and a divisor that is not zero) are
            // combined with no call, so the function saves no registers; anything else is
            // evaluated again in full (reading names and elements in place changes nothing),
            // which reports a zero divisor or an index out of range.
            const Value* a = operandInPlace<L>(interpreter, tree.left);
            const Value* b = operandInPlace<R>(interpreter, tree.right);
            if ((L == Kind::Constant || a) && (R == Kind::Constant || b)) [[likely]] {
                int64_t x = L == Kind::Constant ? tree.left.constant : int64_t(a->integer);
                int64_t y = R == Kind::Constant ? tree.right.constant : int64_t(b->integer);
                if constexpr (OP == ResolvedOp::IntDiv || OP == ResolvedOp::IntMod) {
                    if (y != 0) [[likely]] return Value::fromInt(OP == ResolvedOp::IntDiv ? wrapDiv(x, y) : wrapMod(x, y));
                } else {
                    return totalIntOperation(OP, x, y);
                }
            }
            return evaluateAgain<OP, L, R>(interpreter, tree);
        } else {
            return intResult<OP, L, R>(interpreter, tree);
        }
    }
    // Operands an int operation takes with no call: names and element reads found in place
    // (ElementCache::inPlace), and constants.
    static constexpr bool foundInPlace(Kind kind) {
        return kind == Kind::Constant || kind == Kind::Variable || kind == Kind::Element;
    }
    template <Kind K>
    [[gnu::always_inline]] static const Value* operandInPlace(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Variable) return interpreter.resolveInPlace(*operand.variable);
        else if constexpr (K == Kind::Element)
            return interpreter.elementInPlace(*static_cast<const ElementCache*>(operand.element->runtimeCache.get()));
        else return nullptr;
    }
    template <ResolvedOp OP, Kind L, Kind R>
    [[gnu::noinline]] static Value evaluateAgain(Interpreter& interpreter, const IntTreeCache& tree) {
        return intResult<OP, L, R>(interpreter, tree);
    }

    template <ResolvedOp OP, Kind L, Kind R>
    [[gnu::always_inline]] static Value floatResult(Interpreter& interpreter, const IntTreeCache& tree) {
        double a = number<L>(interpreter, tree.left);
        double b = number<R>(interpreter, tree.right);
        return floatOperation(OP, a, b);
    }
    template <ResolvedOp OP, Kind L, Kind R> static Value evaluateFloat(Interpreter& interpreter, const IntTreeCache& tree) {
        return floatResult<OP, L, R>(interpreter, tree);
    }

    template <Kind K, bool EQUAL> static Value nullTest(Interpreter& interpreter, const IntTreeCache& tree) {
        Value value;
        if constexpr (K == Kind::Variable) {
            const Value* found = interpreter.resolve(*tree.left.variable);
            if (found) value = *found;
        } else {
            value = read<K>(interpreter, tree.left);
        }
        return Value::fromBool((value.tag == ValueType::Null) == EQUAL);
    }

    // An operand's value as its expression gives it.
    template <Kind K> [[gnu::always_inline]] static Value value(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Constant) {
            return *operand.value;
        } else if constexpr (K == Kind::Variable) {
            const Value* found = interpreter.resolve(*operand.variable);
            return found ? *found : Value();
        } else if constexpr (K == Kind::Tree) {
            return operand.tree->eval(interpreter, *operand.tree);
        } else {
            return read<K>(interpreter, operand);
        }
    }

    // A call leaf: the call, as evaluate makes it.
    static Value call(Interpreter& interpreter, const IntTreeCache& leaf) {
        return interpreter.evaluateCall(*leaf.left.call);
    }

    // The leaf of `s.substring(i, 1)` (see Interpreter::byteInPlace): the byte's kept string
    // once one was made, the receiver when it is that one byte, as the site function gives
    // them; anything else takes the call.
    static Value oneByte(Interpreter& interpreter, const IntTreeCache& leaf) {
        if (interpreter.controlSignal != ControlSignal::None) [[unlikely]] return Value();
        Value result;
        if (interpreter.byteValue(*leaf.left.call, result)) [[likely]] return result;
        return interpreter.evaluateCall(*leaf.left.call);
    }
    // The byte of a oneByte leaf in `operand`, read in place; false when the leaf must run.
    [[gnu::always_inline]] static bool byteOf(Interpreter& interpreter, IntTreeCache::Operand operand,
                                              std::string_view& piece) {
        Value text;
        return interpreter.controlSignal == ControlSignal::None &&
               interpreter.byteInPlace(*operand.tree->left.call, text, piece);
    }
    // See ByteComparisonCache: the byte against a plain literal (on the left when LITERAL_LEFT).
    template <TokenType OP, bool LITERAL_LEFT> static Value byteText(Interpreter& interpreter, const IntTreeCache& tree) {
        std::string_view piece;
        if (byteOf(interpreter, tree.left, piece)) [[likely]] {
            std::string_view literal = *tree.right.text;
            return Value::fromBool(LITERAL_LEFT ? textsCompare<OP>(literal, piece) : textsCompare<OP>(piece, literal));
        }
        return static_cast<const ByteComparisonCache&>(tree).whole(interpreter, tree);
    }
    // The same against a name on the right holding a string.
    template <TokenType OP> static Value byteName(Interpreter& interpreter, const IntTreeCache& tree) {
        std::string_view piece;
        if (byteOf(interpreter, tree.left, piece)) [[likely]]
            if (const Value* other = interpreter.resolveInPlace(*tree.right.variable))
                if (other->tag == ValueType::String && other->object)
                    return Value::fromBool(textsCompare<OP>(piece, static_cast<const StringObject*>(other->object)->view()));
        return static_cast<const ByteComparisonCache&>(tree).whole(interpreter, tree);
    }
    template <size_t... I> static constexpr auto byteTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{
            (I % 3 == 0   ? &byteText<TEXT_COMPARISONS[I / 3], false>
             : I % 3 == 1 ? &byteText<TEXT_COMPARISONS[I / 3], true>
                          : &byteName<TEXT_COMPARISONS[I / 3]>)...};
    }
    // `other`: 0 a literal on the right, 1 a literal on the left, 2 a name on the right.
    static IntTreeCache::Eval chooseByte(TokenType op, size_t other) {
        static constexpr auto TABLE = byteTable(std::make_index_sequence<TEXT_COMPARISONS.size() * 3>());
        size_t index = size_t(std::find(TEXT_COMPARISONS.begin(), TEXT_COMPARISONS.end(), op) - TEXT_COMPARISONS.begin());
        return TABLE[index * 3 + other];
    }
    static bool isByteLeaf(Kind kind, IntTreeCache::Operand operand) {
        return kind == Kind::Tree && operand.tree->eval == &oneByte;
    }

    // `x.length()` (TEXT: strings take it too) or an array's `x.size()`, with `x` found in place
    // as kind K: an array's or a string's length at once, as the member call gives it; any other
    // receiver, one not found where it lies, and a length its site's check refuses take the call.
    template <Kind K, bool TEXT> static Value length(Interpreter& interpreter, const IntTreeCache& leaf) {
        if (interpreter.controlSignal != ControlSignal::None) [[unlikely]] return Value();
        const CallExpr& call = *leaf.left.call;
        Value length;
        if (const Value* receiver = quietly<K>(interpreter, leaf.right)) [[likely]] {
            if (auto* array = receiver->as<ArrayObject>()) [[likely]]
                length = Value::fromInt(int64_t(array->elements.size()));
            else if (TEXT && receiver->tag == ValueType::String && receiver->object)
                length = Value::fromInt(int64_t(static_cast<const StringObject*>(receiver->object)->view().size()));
        }
        if (length.tag == ValueType::Int && fitsAsIs(length, call.resultCheck)) [[likely]] return length;
        // Nothing was reported or run here: the call reads the receiver as if for the first time.
        return interpreter.evaluateCall(*leaf.left.call);
    }
    // Where an operand of kind K lies, found with nothing reported or run: a name, a field of
    // an instance in a name (found at its site's slot), or `a[i]` of a named array and a name
    // or constant in range. Null for anything else, which is left to the full evaluation.
    template <Kind K> [[gnu::always_inline]] static const Value* quietly(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Variable) {
            return interpreter.resolve(*operand.variable);
        } else if constexpr (K == Kind::Field) {
            MemberExpr& field = *operand.field;
            const Value* holder = interpreter.resolve(*static_cast<VariableCache*>(field.object->runtimeCache.get()));
            auto* instance = holder ? holder->as<ClassInstanceObject>() : nullptr;
            if (!instance) return nullptr;
            auto& cache = *static_cast<const MemberCache*>(field.runtimeCache.get());
            return instance->fields.atSlot(cache.fieldSlot, cache.member);
        } else {
            static_assert(K == Kind::Element);
            IndexExpr& element = *operand.element;
            const Value* held = interpreter.resolve(*static_cast<VariableCache*>(element.object->runtimeCache.get()));
            const Value* index = element.index->runtimeShortcut == ConstantShortcut
                                     ? &static_cast<const ConstantCache*>(element.index->runtimeCache.get())->value
                                     : interpreter.resolve(*static_cast<VariableCache*>(element.index->runtimeCache.get()));
            auto* array = held ? held->as<ArrayObject>() : nullptr;
            if (!array || !index || index->tag != ValueType::Int || uint64_t(index->integer) >= array->elements.size())
                return nullptr;
            return &array->elements[size_t(index->integer)];
        }
    }
    static IntTreeCache::Eval chooseLength(Kind receiver, bool text) {
        switch (receiver) {
        case Kind::Variable: return text ? &length<Kind::Variable, true> : &length<Kind::Variable, false>;
        case Kind::Field: return text ? &length<Kind::Field, true> : &length<Kind::Field, false>;
        case Kind::Element: return text ? &length<Kind::Element, true> : &length<Kind::Element, false>;
        default: return nullptr;
        }
    }

    // `&&` and `||`: both operands are evaluated, left first, then their truth combined.
    template <bool AND, Kind L, Kind R> static Value evaluateLogic(Interpreter& interpreter, const IntTreeCache& tree) {
        bool a = value<L>(interpreter, tree.left).isTruthy();
        bool b = value<R>(interpreter, tree.right).isTruthy();
        return Value::fromBool(AND ? a && b : a || b);
    }

    // Unary minus (a float negated, anything else taken as an integer) and `not`.
    template <bool MINUS, Kind K> static Value evaluateUnary(Interpreter& interpreter, const IntTreeCache& tree) {
        Value operand = value<K>(interpreter, tree.left);
        if constexpr (MINUS) {
            if (refusesArithmetic(operand)) [[unlikely]]
                return interpreter.heapOperand(TokenType::Minus, operand, tree.unary->location);
            return operand.tag == ValueType::Float ? Value::fromFloat(-operand.number)
                                                   : Value::fromInt(wrapSub(0, operand.integer));
        }
        else
            return Value::fromBool(!operand.isTruthy());
    }

    // Both operands of a generic operation, left first, as the plain evaluator reads them.
    template <Kind L, Kind R>
    [[gnu::always_inline]] static void genericOperands(Interpreter& interpreter, const IntTreeCache& tree, Value& a, Value& b) {
        a = value<L>(interpreter, tree.left);
        // Reading the right operand may allocate: a left value made here (by a tree, or a field
        // read from what is no instance) is kept reachable meanwhile; one read in place stays
        // reachable where it was read.
        if constexpr ((L == Kind::Tree || L == Kind::Field) && R != Kind::Constant && R != Kind::Variable) {
            if (a.isHeap()) [[unlikely]] {
                interpreter.tempRoots.push_back(a);
                b = value<R>(interpreter, tree.right);
                interpreter.tempRoots.pop_back();
            } else {
                b = value<R>(interpreter, tree.right);
            }
        } else {
            b = value<R>(interpreter, tree.right);
        }
    }

    // A generic operation: two ints under an operator that cannot fail take it at once, anything
    // else the generic path, as the plain evaluator does.
    template <Kind L, Kind R> static Value evaluateGeneric(Interpreter& interpreter, const IntTreeCache& tree) {
        Value a, b;
        genericOperands<L, R>(interpreter, tree, a, b);
        return interpreter.genericOperation(*tree.node, a, b);
    }

    // A generic comparison with its operator fixed: two ints, or two strings by their text,
    // are compared right here; anything else takes the generic path.
    template <TokenType OP, Kind L, Kind R> static Value compareGeneric(Interpreter& interpreter, const IntTreeCache& tree) {
        Value a, b;
        genericOperands<L, R>(interpreter, tree, a, b);
        if (a.tag == ValueType::Int && b.tag == ValueType::Int) [[likely]]
            return *totalIntGeneric(OP, a.integer, b.integer);
        if (a.tag == ValueType::String && b.tag == ValueType::String && a.object && b.object) {
            if constexpr (OP == TokenType::EqualEqual || OP == TokenType::NotEqual)
                if (a.object == b.object) return Value::fromBool(OP == TokenType::EqualEqual);
            return Value::fromBool(textsCompare<OP>(static_cast<const StringObject*>(a.object)->view(),
                                                    static_cast<const StringObject*>(b.object)->view()));
        }
        return interpreter.genericOperation(*tree.node, a, b);
    }

    // A comparison of an operand with a plain string literal (on the left when LITERAL_LEFT): a
    // string operand is compared by its text right here, anything else (or a pending signal) as
    // the plain evaluator compares it. K is the operand's kind, or KINDS for an operand that is
    // no tree, evaluated in full.
    template <TokenType OP, size_t K, bool LITERAL_LEFT> static Value compareText(Interpreter& interpreter, const IntTreeCache& tree) {
        Value operand;
        if constexpr (K == KINDS) operand = interpreter.evaluate(LITERAL_LEFT ? tree.node->right : tree.node->left);
        else operand = value<Kind(K)>(interpreter, tree.left);
        if (operand.tag == ValueType::String && operand.object && interpreter.controlSignal == ControlSignal::None) [[likely]] {
            std::string_view text = static_cast<const StringObject*>(operand.object)->view();
            std::string_view literal = *tree.right.text;
            return Value::fromBool(LITERAL_LEFT ? textsCompare<OP>(literal, text) : textsCompare<OP>(text, literal));
        }
        return interpreter.textComparisonAgain(*tree.node, operand, LITERAL_LEFT);
    }
    // See TypeTestCache: K is the kind of the argument of `typeof`.
    template <bool EQUAL, Kind K> static Value typeTest(Interpreter& interpreter, const IntTreeCache& tree) {
        const auto& cache = static_cast<const TypeTestCache&>(tree);
        if (interpreter.controlSignal == ControlSignal::None) [[likely]] {
            const Value* callee = interpreter.knownGlobal(*cache.callee);
            if (!callee) callee = interpreter.resolve(*cache.callee);
            if (callee && callee->tag == ValueType::Object && callee->object == interpreter.typeNameBuiltin) [[likely]]
                // The argument runs no call (see compileTypeTest), so no signal comes of it.
                return Value::fromBool(cache.test.matches(value<K>(interpreter, cache.argument)) == EQUAL);
        }
        return cache.whole(interpreter, tree);
    }
    static IntTreeCache::Eval chooseTypeTest(bool equal, Kind kind) {
        static constexpr IntTreeCache::Eval TABLE[2][KINDS] = {
            {&typeTest<false, Kind::Constant>, &typeTest<false, Kind::Variable>, &typeTest<false, Kind::Tree>,
             &typeTest<false, Kind::Field>, &typeTest<false, Kind::Element>},
            {&typeTest<true, Kind::Constant>, &typeTest<true, Kind::Variable>, &typeTest<true, Kind::Tree>,
             &typeTest<true, Kind::Field>, &typeTest<true, Kind::Element>}};
        return TABLE[equal ? 1 : 0][size_t(kind)];
    }

    static constexpr std::array<TokenType, 6> TEXT_COMPARISONS{TokenType::EqualEqual, TokenType::NotEqual, TokenType::Less,
                                                               TokenType::LessEqual,  TokenType::Greater,  TokenType::GreaterEqual};
    template <size_t... I> static constexpr auto textTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{
            &compareText<TEXT_COMPARISONS[I / (2 * (KINDS + 1))], (I / 2) % (KINDS + 1), I % 2 == 1>...};
    }
    // `kind` is an operand kind, or KINDS for an operand evaluated in full.
    static IntTreeCache::Eval chooseText(TokenType op, size_t kind, bool literalLeft) {
        static constexpr auto TABLE = textTable(std::make_index_sequence<TEXT_COMPARISONS.size() * (KINDS + 1) * 2>());
        size_t index = size_t(std::find(TEXT_COMPARISONS.begin(), TEXT_COMPARISONS.end(), op) - TEXT_COMPARISONS.begin());
        return TABLE[(index * (KINDS + 1) + kind) * 2 + (literalLeft ? 1 : 0)];
    }

    // The value of a statement compiled whole: an operand of kind K read in place (a tree's
    // through its own function), or, with OP an arithmetic operator, the tree in `operand`
    // whose root is OP on kinds L and R, its root evaluated right here.
    template <size_t OP, Kind L, Kind R, Kind K>
    [[gnu::always_inline]] static Value statementValue(Interpreter& interpreter, IntTreeCache::Operand operand) {
        constexpr auto op = ResolvedOp(OP);
        if constexpr (op == ResolvedOp::Generic && K == Kind::Element) {
            // A statement's whole value an element (`let t = a[i]`): found in place with no
            // call when its read allows, else read by its read function.
            if (const Value* element = inPlace<K>(interpreter, operand)) [[likely]] return *element;
            return value<K>(interpreter, operand);
        }
        else if constexpr (op == ResolvedOp::Generic) return value<K>(interpreter, operand);
        else if constexpr (op >= ResolvedOp::FloatAdd) return floatResult<op, L, R>(interpreter, *operand.tree);
        else return intResult<op, L, R>(interpreter, *operand.tree);
    }

    // `name = v`, as Interpreter::assignName runs it: the value, then the store.
    template <size_t OP, Kind L, Kind R, Kind K>
    static void storeName(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        Value stored = statementValue<OP, L, R, K>(interpreter, cache.storedValue);
        if (interpreter.controlSignal == ControlSignal::Throw) [[unlikely]] return;
        if (!fitsAsIs(stored, node.valueCheck)) [[unlikely]] stored = interpreter.admitAssigned(stored, node);
        if (Value* slot = interpreter.resolve(*cache.variable)) *slot = stored;
    }
    // `x = x op y` with `op` an int +, - or * and `y` a name or a constant: `x` is found once,
    // then read and stored where it lies. An `x` not found in place or holding no int takes
    // storeName's way (both ways read only names, so trying first changes nothing).
    template <ResolvedOp OP, Kind R>
    static void storeStep(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        Value* slot = interpreter.resolveInPlace(*cache.variable);
        const IntTreeCache& tree = *cache.storedValue.tree;
        // `y` found where it lies too: the step makes no call, so the function saves no registers.
        const Value* by = R == Kind::Variable ? interpreter.resolveInPlace(*tree.right.variable) : nullptr;
        if (slot && slot->tag == ValueType::Int && (R == Kind::Constant || by)) [[likely]] {
            Value result = totalIntOperation(OP, slot->integer, R == Kind::Constant ? tree.right.constant : int64_t(by->integer));
            if (fitsAsIs(result, node.valueCheck)) [[likely]] {
                *slot = result;
                return;
            }
        }
        storeStepAgain<OP, R>(interpreter, node, cache);
    }
    template <ResolvedOp OP, Kind R>
    [[gnu::noinline]] static void storeStepAgain(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        storeName<size_t(OP), Kind::Variable, R, Kind::Tree>(interpreter, node, cache);
    }
    static AssignCache::Store chooseStep(ResolvedOp op, Kind right) {
        constexpr size_t STEP_OPERATORS = size_t(ResolvedOp::IntMul) - size_t(ResolvedOp::IntAdd) + 1;
        static constexpr std::array<AssignCache::Store, 2 * STEP_OPERATORS> TABLE{
            &storeStep<ResolvedOp::IntAdd, Kind::Constant>, &storeStep<ResolvedOp::IntAdd, Kind::Variable>,
            &storeStep<ResolvedOp::IntSub, Kind::Constant>, &storeStep<ResolvedOp::IntSub, Kind::Variable>,
            &storeStep<ResolvedOp::IntMul, Kind::Constant>, &storeStep<ResolvedOp::IntMul, Kind::Variable>};
        return TABLE[(size_t(op) - size_t(ResolvedOp::IntAdd)) * 2 + (right == Kind::Variable ? 1 : 0)];
    }
    // `name op= v`, as Interpreter::compoundAssignName runs it: the value, then the variable's
    // value; two numbers combined here, anything else left to compoundStore.
    template <TokenType OP, Kind K>
    static void storeCompound(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        Value operand = value<K>(interpreter, cache.storedValue);
        if (interpreter.controlSignal == ControlSignal::Throw) [[unlikely]] return;
        Value result;
        Value* slot = interpreter.resolve(*cache.variable);
        if (slot && compoundNumbers<OP>(*slot, operand, result) && fitsAsIs(result, node.valueCheck)) [[likely]] {
            *slot = result;
            return;
        }
        if constexpr (OP == TokenType::PlusAssign)
            if (slot && interpreter.appendInPlace(node, slot, operand)) return;
        interpreter.compoundStore(node, *cache.variable, operand);
    }
    static constexpr size_t COMPOUND_OPERATORS = size_t(TokenType::PercentAssign) - size_t(TokenType::PlusAssign) + 1;
    template <size_t... N> static constexpr auto storeCompoundTable(std::index_sequence<N...>) {
        return std::array<AssignCache::Store, sizeof...(N)>{
            &storeCompound<TokenType(size_t(TokenType::PlusAssign) + N / KINDS), Kind(N % KINDS)>...};
    }
    static AssignCache::Store chooseCompound(TokenType op, Kind kind) {
        static constexpr auto TABLE = storeCompoundTable(std::make_index_sequence<COMPOUND_OPERATORS * KINDS>());
        return TABLE[(size_t(op) - size_t(TokenType::PlusAssign)) * KINDS + size_t(kind)];
    }
    // `let name = v`, as Interpreter::declare runs it.
    template <size_t OP, Kind L, Kind R, Kind K>
    static void bindLet(Interpreter& interpreter, VarDeclStmt& node, const VarDeclCache& cache) {
        Value bound = statementValue<OP, L, R, K>(interpreter, cache.initial);
        if (interpreter.controlSignal == ControlSignal::Throw) [[unlikely]] return;
        if (!fitsAsIs(bound, node.valueCheck)) [[unlikely]]
            bound = interpreter.admit(bound, node.valueCheck, node.initializer->location, "variable", node.name);
        interpreter.currentEnv->defineAt(cache.slot, cache.name, cache.bits, bound);
    }

    // `x.push(v)` as a statement: the array `x` holds (anything else takes the full call, with
    // nothing read yet), then `v` read as kind K, which runs nothing and allocates nothing.
    template <Kind K> static void pushValue(Interpreter& interpreter, ExprStmt& node, const PushCache& cache) {
        const Value* held = interpreter.resolve(*cache.array);
        if (!held || !held->as<ArrayObject>()) [[unlikely]] {
            // An instance with a method of that name (a counter's `add`): the statement takes the
            // ordinary call from now on instead of trying the array first on every run.
            node.runtimeShortcut = NoShortcut;
            return interpreter.visit(node);
        }
        Value receiver = *held;
        interpreter.pushInPlace(static_cast<CallExpr&>(*node.expression), receiver, value<K>(interpreter, cache.pushed));
    }
    static PushCache::Push choosePush(Kind kind) {
        static constexpr std::array<PushCache::Push, KINDS> TABLE{&pushValue<Kind::Constant>, &pushValue<Kind::Variable>,
                                                                   &pushValue<Kind::Tree>, &pushValue<Kind::Field>,
                                                                   &pushValue<Kind::Element>};
        return TABLE[size_t(kind)];
    }

    // The statement functions: first one per operand kind, then one per arithmetic operator
    // (the int ones, then the float ones) and pair of kinds of its operands.
    static constexpr size_t INT_ARITHMETIC = size_t(ResolvedOp::IntMod) - size_t(ResolvedOp::IntAdd) + 1;
    static constexpr size_t FLOAT_ARITHMETIC = size_t(ResolvedOp::FloatDiv) - size_t(ResolvedOp::FloatAdd) + 1;
    static constexpr size_t STATEMENT_FORMS = KINDS + (INT_ARITHMETIC + FLOAT_ARITHMETIC) * PAIRS;
    template <size_t N> static constexpr size_t statementOperator() {
        if constexpr (N < KINDS) return size_t(ResolvedOp::Generic);
        else if constexpr ((N - KINDS) / PAIRS < INT_ARITHMETIC) return size_t(ResolvedOp::IntAdd) + (N - KINDS) / PAIRS;
        else return size_t(ResolvedOp::FloatAdd) + (N - KINDS) / PAIRS - INT_ARITHMETIC;
    }
    template <size_t... N> static constexpr auto storeNameTable(std::index_sequence<N...>) {
        return std::array<AssignCache::Store, sizeof...(N)>{
            &storeName<statementOperator<N>(), Kind(((N - KINDS) / KINDS) % KINDS), Kind((N - KINDS) % KINDS),
                       Kind(N % KINDS)>...};
    }
    template <size_t... N> static constexpr auto bindLetTable(std::index_sequence<N...>) {
        return std::array<VarDeclCache::Run, sizeof...(N)>{
            &bindLet<statementOperator<N>(), Kind(((N - KINDS) / KINDS) % KINDS), Kind((N - KINDS) % KINDS),
                     Kind(N % KINDS)>...};
    }
    // The entry for a value of kind `kind`, or for `tree` when its root is arithmetic on two
    // operands.
    static size_t statementForm(Kind kind, const IntTreeCache* tree) {
        if (kind != Kind::Tree || tree->node == nullptr || tree->form != IntTreeCache::Arithmetic) return size_t(kind);
        auto op = ResolvedOp(tree->node->resolvedOp);
        size_t pair = size_t(tree->leftKind) * KINDS + size_t(tree->rightKind);
        if (op >= ResolvedOp::IntAdd && op <= ResolvedOp::IntMod && !tree->floating)
            return KINDS + (size_t(op) - size_t(ResolvedOp::IntAdd)) * PAIRS + pair;
        if (op >= ResolvedOp::FloatAdd && op <= ResolvedOp::FloatDiv && tree->floating)
            return KINDS + (INT_ARITHMETIC + size_t(op) - size_t(ResolvedOp::FloatAdd)) * PAIRS + pair;
        return size_t(kind);
    }
    static AssignCache::Store chooseNameStore(size_t form) {
        static constexpr auto TABLE = storeNameTable(std::make_index_sequence<STATEMENT_FORMS>());
        return TABLE[form];
    }
    static VarDeclCache::Run chooseLet(size_t form) {
        static constexpr auto TABLE = bindLetTable(std::make_index_sequence<STATEMENT_FORMS>());
        return TABLE[form];
    }

    // `x[i] = v`: `v` first (read as kind V, or evaluated when V is KINDS), then `x` (a name or
    // an element read) and `i`, as the full assignment takes them. Reading `x` and `i` allocates
    // nothing, so `v` needs no rooting.
    // V is ELEMENT_IN_PLACE for a value `b[j]` whose read is found in place (ElementCache::inPlace),
    // SAME_ARRAY for such a value of the named array stored into (`x[i] = x[j]`).
    template <Kind I, size_t V> static void storeElement(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        if constexpr ((V == ELEMENT_IN_PLACE || V == SAME_ARRAY) && !readInPlace(I)) {
            return storeElementFully<I, size_t(Kind::Element)>(interpreter, node, cache);
        } else if constexpr (V == SAME_ARRAY) {
            // One name read once for both elements: where the value's array is found in place
            // it is the binding the store's name finds (the nearest of that name), and reading
            // names changes nothing, so anything not found here is done again in full.
            auto& source = *static_cast<const ElementCache*>(cache.storedValue.element->runtimeCache.get());
            const Value* held = interpreter.resolveInPlace(*cache.array);
            uint64_t at = 0;
            bool from = interpreter.indexInPlace(source, at);
            const Value* index = inPlace<I>(interpreter, cache.storedIndex);
            if (held && from && index && index->tag == ValueType::Int) [[likely]]
                if (auto* array = held->as<ArrayObject>()) [[likely]] {
                    uint64_t to = uint64_t(index->integer);
                    size_t size = array->elements.size();
                    if (at < size && to < size) [[likely]] {
                        Value stored = array->elements[size_t(at)];
                        if (fitsAsIs(stored, node.valueCheck) && fitsAsIs(stored, array->elementCheck)) [[likely]] {
                            array->elements[size_t(to)] = stored;
                            return;
                        }
                    }
                }
            return storeElementAgain<I, ELEMENT_IN_PLACE>(interpreter, node, cache);
        } else if constexpr (readInPlace(I) && (V == ELEMENT_IN_PLACE || (V < KINDS && readInPlace(Kind(V))))) {
            // A named array, an index and a value found in place, the index in range and the
            // value fitting as it is: stored with no call, so the store saves no registers;
            // anything else is done again in full (reading names, constants and elements found
            // in place changes nothing).
            const Value* stored = inPlace<V == ELEMENT_IN_PLACE ? Kind::Element : Kind(V)>(interpreter, cache.storedValue);
            if (!cache.array) return storeInRow<I, V>(interpreter, node, cache, stored);
            const Value* held = interpreter.resolveInPlace(*cache.array);
            const Value* index = inPlace<I>(interpreter, cache.storedIndex);
            if (stored && held && index && index->tag == ValueType::Int && fitsAsIs(*stored, node.valueCheck)) [[likely]]
                if (auto* array = held->as<ArrayObject>();
                    array && uint64_t(index->integer) < array->elements.size() && fitsAsIs(*stored, array->elementCheck)) [[likely]] {
                    array->elements[size_t(index->integer)] = *stored;
                    return;
                }
            return storeElementAgain<I, V>(interpreter, node, cache);
        } else {
            return storeElementFully<I, V>(interpreter, node, cache);
        }
    }
    // `x[j][i] = v` with `i` and `v` names or constants: the row is read once (a read reports
    // what it finds wrong), then a row that is an array, an index in range and a value that
    // fits as it is take the store here; anything else is stored as the full path stores.
    template <Kind I, size_t V>
    [[gnu::noinline]] static void storeInRow(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache,
                                             const Value* stored) {
        Value put = stored ? *stored : storedValue<V>(interpreter, node, cache);
        ArrayObject* array = rowOf(interpreter, *cache.row).as<ArrayObject>();
        const Value* index = inPlace<I>(interpreter, cache.storedIndex);
        if (array && index && index->tag == ValueType::Int && uint64_t(index->integer) < array->elements.size() &&
            fitsAsIs(put, node.valueCheck) && fitsAsIs(put, array->elementCheck)) [[likely]] {
            array->elements[size_t(index->integer)] = put;
            return;
        }
        interpreter.storeElement(node, *cache.index, array, index ? *index : value<I>(interpreter, cache.storedIndex), put);
    }
    // The index `i + c` or `i - j` of an element read: the sum the tree makes, taken where the
    // names lie when they hold ints, else the tree evaluated.
    [[gnu::always_inline]] static Value indexAtOffset(Interpreter& interpreter, const ElementCache& cache) {
        if (uint64_t at; interpreter.indexInPlace(cache, at)) [[likely]] return Value::fromInt(int64_t(at));
        return value<Kind::Tree>(interpreter, cache.index);
    }
    // The row of `x[i][j]`: found where it lies when its read is one in place (reading names
    // changes nothing, so a miss reads it again in full), else read by its function.
    [[gnu::always_inline]] static Value rowOf(Interpreter& interpreter, IndexExpr& row) {
        auto& cache = *static_cast<const ElementCache*>(row.runtimeCache.get());
        if (const Value* found = interpreter.elementInPlace(cache)) [[likely]] return *found;
        return cache.read(interpreter, row, cache);
    }
    // Names and constants: read in place with no call (see Interpreter::resolveInPlace).
    static constexpr bool readInPlace(Kind kind) { return kind == Kind::Constant || kind == Kind::Variable; }
    static constexpr size_t ELEMENT_IN_PLACE = KINDS + 1;
    static constexpr size_t SAME_ARRAY = KINDS + 2;
    static constexpr size_t STORED_FORMS = KINDS + 3;
    template <Kind K> [[gnu::always_inline]] static const Value* inPlace(Interpreter& interpreter, IntTreeCache::Operand operand) {
        if constexpr (K == Kind::Constant) return operand.value;
        else if constexpr (K == Kind::Element)
            return interpreter.elementInPlace(*static_cast<const ElementCache*>(operand.element->runtimeCache.get()));
        else return interpreter.resolveInPlace(*operand.variable);
    }
    template <Kind I, size_t V>
    [[gnu::noinline]] static void storeElementAgain(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        storeElementFully<I, V>(interpreter, node, cache);
    }
    template <Kind I, size_t V>
    [[gnu::always_inline]] static void storeElementFully(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        Value stored = storedValue<V>(interpreter, node, cache);
        if (interpreter.controlSignal != ControlSignal::None) [[unlikely]] return;
        ArrayObject* array = storedArray(interpreter, cache);
        interpreter.storeElement(node, *cache.index, array, value<I>(interpreter, cache.storedIndex), stored);
    }
    // The value of `x[i] = v` (or `op= v`): read as kind V, or evaluated when V is KINDS.
    template <size_t V>
    [[gnu::always_inline]] static Value storedValue(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        if constexpr (V == KINDS) return interpreter.evaluate(node.value);
        else if constexpr (V == ELEMENT_IN_PLACE) return value<Kind::Element>(interpreter, cache.storedValue);
        else return value<Kind(V)>(interpreter, cache.storedValue);
    }
    // The array of `x[i] = v`: what the name `x` holds, or the element read that gives it.
    [[gnu::always_inline]] static ArrayObject* storedArray(Interpreter& interpreter, const AssignCache& cache) {
        if (cache.array) [[likely]] {
            const Value* object = interpreter.resolve(*cache.array);
            return object ? object->as<ArrayObject>() : nullptr;
        }
        return rowOf(interpreter, *cache.row).as<ArrayObject>();
    }
    // `x[i] op= v`: `v`, `x` and `i` as storeElement reads them; an element in range and `v`
    // that are two numbers are combined here, anything else is left to storeCompoundElement.
    template <TokenType OP, Kind I, size_t V>
    static void storeElementCompound(Interpreter& interpreter, AssignStmt& node, const AssignCache& cache) {
        Value stored = storedValue<V>(interpreter, node, cache);
        if (interpreter.controlSignal != ControlSignal::None) [[unlikely]] return;
        ArrayObject* array = storedArray(interpreter, cache);
        Value index = value<I>(interpreter, cache.storedIndex);
        if (array && index.tag == ValueType::Int && uint64_t(index.integer) < array->elements.size()) [[likely]] {
            Value& element = array->elements[size_t(index.integer)];
            Value result;
            if (compoundNumbers<OP>(element, stored, result) && fitsAsIs(result, node.valueCheck) &&
                fitsAsIs(result, array->elementCheck)) [[likely]] {
                element = result;
                return;
            }
        }
        interpreter.storeCompoundElement(node, *cache.index, array, index, stored);
    }
    template <size_t... N> static constexpr auto storeCompoundElementTable(std::index_sequence<N...>) {
        constexpr size_t FORMS = INDEX_KINDS * (KINDS + 1);
        return std::array<AssignCache::Store, sizeof...(N)>{
            &storeElementCompound<TokenType(size_t(TokenType::PlusAssign) + N / FORMS), Kind(N % FORMS / (KINDS + 1)),
                                  N % (KINDS + 1)>...};
    }
    // An index is read without running anything: a constant, a name, a tree or an element read
    // that allocates nothing (any kind but a field).
    static constexpr size_t INDEX_KINDS = KINDS;
    // A plain store's value is one of STORED_FORMS: a kind, evaluated (KINDS), ELEMENT_IN_PLACE
    // or SAME_ARRAY.
    template <size_t... N> static constexpr auto storeTable(std::index_sequence<N...>) {
        return std::array<AssignCache::Store, sizeof...(N)>{&storeElement<Kind(N / STORED_FORMS), N % STORED_FORMS>...};
    }
    static AssignCache::Store chooseStore(TokenType op, Kind index, size_t stored) {
        constexpr size_t FORMS = INDEX_KINDS * (KINDS + 1);
        static constexpr auto TABLE = storeTable(std::make_index_sequence<INDEX_KINDS * STORED_FORMS>());
        static constexpr auto COMPOUND_TABLE = storeCompoundElementTable(std::make_index_sequence<COMPOUND_OPERATORS * FORMS>());
        if (op == TokenType::Assign) return TABLE[size_t(index) * STORED_FORMS + stored];
        if (stored == ELEMENT_IN_PLACE || stored == SAME_ARRAY) stored = size_t(Kind::Element);
        return COMPOUND_TABLE[(size_t(op) - size_t(TokenType::PlusAssign)) * FORMS + size_t(index) * (KINDS + 1) + stored];
    }

    // `x[i]`: the array from its source, then the index, as visit(IndexExpr) takes them; an
    // element in range is read here, anything else as elementAt reads it.
    template <ElementCache::Source S, Kind I>
    static Value readElement(Interpreter& interpreter, IndexExpr& node, const ElementCache& cache) {
        if constexpr (S == ElementCache::Named && readInPlace(I)) {
            // An array and an index found in place, the index in range: read with no call, so
            // the read saves no registers; anything else is read again in full (reading names
            // and constants changes nothing).
            const Value* held = interpreter.resolveInPlace(*cache.array);
            const Value* index = inPlace<I>(interpreter, cache.index);
            if (held && index && index->tag == ValueType::Int) [[likely]]
                if (auto* array = held->as<ArrayObject>(); array && uint64_t(index->integer) < array->elements.size()) [[likely]]
                    return array->elements[size_t(index->integer)];
            return readElementAgain<S, I>(interpreter, node, cache);
        } else {
            return readElementFully<S, I>(interpreter, node, cache);
        }
    }
    template <ElementCache::Source S, Kind I>
    [[gnu::noinline]] static Value readElementAgain(Interpreter& interpreter, IndexExpr& node, const ElementCache& cache) {
        return readElementFully<S, I>(interpreter, node, cache);
    }
    template <ElementCache::Source S, Kind I, bool INDEX_AT_OFFSET = false>
    [[gnu::always_inline]] static Value readElementFully(Interpreter& interpreter, IndexExpr& node, const ElementCache& cache) {
        Value held;
        if constexpr (S == ElementCache::Named) {
            if (const Value* found = interpreter.resolve(*cache.array)) held = *found;
        } else if constexpr (S == ElementCache::Row) {
            held = rowOf(interpreter, *cache.row);
        } else {
            held = interpreter.fieldOperand(*cache.field);
        }
        Value index = INDEX_AT_OFFSET ? indexAtOffset(interpreter, cache) : value<I>(interpreter, cache.index);
        if (auto* array = held.as<ArrayObject>(); array && index.tag == ValueType::Int &&
                                                  uint64_t(index.integer) < array->elements.size()) [[likely]]
            return array->elements[size_t(index.integer)];
        return interpreter.elementAt(held, index, node);
    }
    // `x[i - 1]`, `x[i][j + 1]`: a named array's element found in place with the name and its
    // offset, anything else read as readElement reads it, with the index taken where its name
    // lies when it can.
    template <ElementCache::Source S> static Value readAtOffset(Interpreter& interpreter, IndexExpr& node, const ElementCache& cache) {
        if constexpr (S == ElementCache::Named)
            if (const Value* found = interpreter.elementInPlace(cache)) [[likely]] return *found;
        return readElementFully<S, Kind::Tree, true>(interpreter, node, cache);
    }
    static ElementCache::Read chooseReadAtOffset(ElementCache::Source source) {
        static constexpr std::array<ElementCache::Read, ElementCache::SOURCES> TABLE{
            &readAtOffset<ElementCache::Named>, &readAtOffset<ElementCache::Row>, &readAtOffset<ElementCache::Field>};
        return TABLE[size_t(source)];
    }
    // A read's index may also be a field or element read in place (`a[p.at]`, `a[order[k]]`).
    static constexpr size_t READ_INDEX_KINDS = KINDS;
    template <size_t... N> static constexpr auto readTable(std::index_sequence<N...>) {
        return std::array<ElementCache::Read, sizeof...(N)>{
            &readElement<ElementCache::Source(N / READ_INDEX_KINDS), Kind(N % READ_INDEX_KINDS)>...};
    }
    static ElementCache::Read chooseRead(ElementCache::Source source, Kind index) {
        static constexpr auto TABLE = readTable(std::make_index_sequence<ElementCache::SOURCES * READ_INDEX_KINDS>());
        return TABLE[size_t(source) * READ_INDEX_KINDS + size_t(index)];
    }

    // Entry I of a table: operator FIRST + I / KINDS², then the kinds of both operands.
    template <ResolvedOp FIRST, size_t... I> static constexpr auto table(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{entry<FIRST, I>()...};
    }
    template <ResolvedOp FIRST, size_t I> static constexpr IntTreeCache::Eval entry() {
        constexpr auto op = ResolvedOp(size_t(FIRST) + I / PAIRS);
        constexpr auto left = Kind((I / KINDS) % KINDS);
        constexpr auto right = Kind(I % KINDS);
        if constexpr (FIRST == ResolvedOp::IntAdd) return &evaluate<op, left, right>;
        else return &evaluateFloat<op, left, right>;
    }
    // The same for an int operation with an element operand not read in place (a row of a
    // table, `g[y][x]`): the full evaluation at once, with no attempt in place first.
    template <size_t... I> static constexpr auto fullTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{fullEntry<I>()...};
    }
    template <size_t I> static constexpr IntTreeCache::Eval fullEntry() {
        constexpr auto op = ResolvedOp(size_t(ResolvedOp::IntAdd) + I / PAIRS);
        constexpr auto left = Kind((I / KINDS) % KINDS);
        constexpr auto right = Kind(I % KINDS);
        if constexpr (foundInPlace(left) && foundInPlace(right) && (left == Kind::Element || right == Kind::Element))
            return &evaluateAgain<op, left, right>;
        else return &evaluate<op, left, right>;
    }
    template <size_t... I> static constexpr auto logicTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{&evaluateLogic<(I / PAIRS) == 0, Kind((I / KINDS) % KINDS), Kind(I % KINDS)>...};
    }
    template <size_t... I> static constexpr auto unaryTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{&evaluateUnary<(I / KINDS) == 0, Kind(I % KINDS)>...};
    }
    template <size_t... I> static constexpr auto genericTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{&evaluateGeneric<Kind(I / KINDS), Kind(I % KINDS)>...};
    }
    static IntTreeCache::Eval chooseGeneric(Kind left, Kind right) {
        static constexpr auto TABLE = genericTable(std::make_index_sequence<PAIRS>());
        return TABLE[size_t(left) * KINDS + size_t(right)];
    }
    template <size_t... I> static constexpr auto comparisonTable(std::index_sequence<I...>) {
        return std::array<IntTreeCache::Eval, sizeof...(I)>{
            &compareGeneric<TEXT_COMPARISONS[I / PAIRS], Kind((I / KINDS) % KINDS), Kind(I % KINDS)>...};
    }
    // `op` is one of TEXT_COMPARISONS.
    static IntTreeCache::Eval chooseComparison(TokenType op, Kind left, Kind right) {
        static constexpr auto TABLE = comparisonTable(std::make_index_sequence<TEXT_COMPARISONS.size() * PAIRS>());
        size_t index = size_t(std::find(TEXT_COMPARISONS.begin(), TEXT_COMPARISONS.end(), op) - TEXT_COMPARISONS.begin());
        return TABLE[index * PAIRS + size_t(left) * KINDS + size_t(right)];
    }
    static IntTreeCache::Eval chooseLogic(bool conjunction, Kind left, Kind right) {
        static constexpr auto TABLE = logicTable(std::make_index_sequence<2 * PAIRS>());
        return TABLE[(conjunction ? 0 : PAIRS) + size_t(left) * KINDS + size_t(right)];
    }
    static IntTreeCache::Eval chooseUnary(bool minus, Kind operand) {
        static constexpr auto TABLE = unaryTable(std::make_index_sequence<2 * KINDS>());
        return TABLE[(minus ? 0 : KINDS) + size_t(operand)];
    }
    // `elementsInPlace`: every element operand is read in place (ElementCache::inPlace).
    static IntTreeCache::Eval choose(ResolvedOp op, Kind left, Kind right, bool elementsInPlace) {
        static constexpr auto INT_TABLE = table<ResolvedOp::IntAdd>(std::make_index_sequence<INT_OPERATORS * PAIRS>());
        static constexpr auto FULL_TABLE = fullTable(std::make_index_sequence<INT_OPERATORS * PAIRS>());
        static constexpr auto FLOAT_TABLE =
            table<ResolvedOp::FloatAdd>(std::make_index_sequence<FLOAT_OPERATORS * PAIRS>());
        size_t kinds = size_t(left) * KINDS + size_t(right);
        if (isFloatOperation(op)) return FLOAT_TABLE[(size_t(op) - size_t(ResolvedOp::FloatAdd)) * PAIRS + kinds];
        return (elementsInPlace ? INT_TABLE : FULL_TABLE)[(size_t(op) - size_t(ResolvedOp::IntAdd)) * PAIRS + kinds];
    }
};

namespace {

// What an operation takes as operands: integers, numbers, or whole values of any kind (a
// logical operator reads their truth, a generic one all of them).
enum class Takes { Integers, Numbers, Values };

// Reads `operand` of an operation that takes `takes` into `kind` and `out`; the height of the
// operand (0 for a leaf), or -1 when it is no part of a tree. A call is one only where `calls`
// allows: under an operator, as the tree of its leaf.
int operandOf(const Expression& operand, Takes takes, Kind& kind, IntTreeCache::Operand& out, bool calls = false) {
    if (calls)
        if (const IntTreeCache* leaf = IntTreeCompiler::callLeaf(operand)) {
            kind = Kind::Tree;
            out.tree = leaf;
            return leaf->height;
        }
    switch (operand.runtimeShortcut) {
    case ConstantShortcut: {
        const Value& constant = static_cast<ConstantCache*>(operand.runtimeCache.get())->value;
        kind = Kind::Constant;
        switch (takes) {
        case Takes::Integers: out.constant = constant.integer; return 0;
        case Takes::Numbers:
            if (!constant.isNumber()) return -1;
            out.number = numberOf(constant);
            return 0;
        case Takes::Values: out.value = &constant; return 0;
        }
        return -1;
    }
    case VariableShortcut:
        kind = Kind::Variable;
        out.variable = static_cast<VariableCache*>(operand.runtimeCache.get());
        return 0;
    case IntOperandsShortcut: {
        auto* tree = static_cast<const IntTreeCache*>(operand.runtimeCache.get());
        // Comparisons and logical operations end an arithmetic tree: their result is a Boolean.
        // An int operation takes int operations only, and generic ones whose result the checker
        // typed int (read by their integer, as the plain evaluator reads any operand of an int
        // operation); a float one any number.
        if (takes == Takes::Numbers && tree->form != IntTreeCache::Arithmetic) return -1;
        if (takes == Takes::Integers && tree->form != IntTreeCache::Arithmetic && tree->form != IntTreeCache::Generic)
            return -1;
        if (takes == Takes::Integers && tree->floating) return -1;
        kind = Kind::Tree;
        out.tree = tree;
        return tree->height;
    }
    case FieldShortcut:
        kind = Kind::Field;
        out.field = static_cast<MemberExpr*>(const_cast<Expression*>(&operand));
        return 0;
    case ElementShortcut:
        kind = Kind::Element;
        out.element = static_cast<IndexExpr*>(const_cast<Expression*>(&operand));
        return 0;
    default: return -1;
    }
}

// Whether reading an operand of an operation that takes `takes` may allocate (see
// IntTreeCache::allocates).
bool allocates(Kind kind, IntTreeCache::Operand operand, Takes takes) {
    if (kind == Kind::Tree) return operand.tree->allocates;
    if (kind == Kind::Element)
        return takes == Takes::Values && static_cast<const ElementCache*>(operand.element->runtimeCache.get())->mayAllocate;
    return kind == Kind::Field && takes == Takes::Values;
}

bool callsOut(Kind kind, IntTreeCache::Operand operand) { return kind == Kind::Tree && operand.tree->callsOut; }

// Whether an operand is no element read, or one read in place (ElementCache::inPlace).
bool elementInPlace(Kind kind, IntTreeCache::Operand operand) {
    return kind != Kind::Element || static_cast<const ElementCache*>(operand.element->runtimeCache.get())->inPlace;
}

// Gives `node` its compiled form, or an empty cache when it is none (so it is not asked again).
bool install(const Expression& node, std::unique_ptr<IntTreeCache> made, int height) {
    // Deeper trees would recurse too far on the native stack.
    if (height <= 0 || height > INT_TREE_DEPTH) {
        node.runtimeCache = std::make_unique<RuntimeNodeCache>();
        return false;
    }
    made->height = uint8_t(height);
    node.runtimeCache = std::move(made);
    node.runtimeShortcut = IntOperandsShortcut;
    return true;
}

} // namespace

std::unique_ptr<IntTreeCache> IntTreeCompiler::fuseByte(std::unique_ptr<IntTreeCache> made, size_t other) {
    auto fused = std::make_unique<ByteComparisonCache>();
    static_cast<IntTreeCache&>(*fused) = *made;
    fused->whole = made->eval;
    fused->eval = Functions::chooseByte(made->node->op, other);
    return fused;
}

bool IntTreeCompiler::compile(BinaryExpr& node) {
    auto op = ResolvedOp(node.resolvedOp);
    const bool floating = isFloatOperation(op);
    const bool generic = op == ResolvedOp::Generic;
    if ((!floating && !generic && (op < ResolvedOp::IntAdd || op > ResolvedOp::IntNe)) || !node.left || !node.right ||
        node.runtimeCache)
        return false;
    if (generic && compileNullTest(node)) return true;
    if (generic && isTextComparison(node.op) && compileTextComparison(node)) return true;
    const bool logic = generic && (node.op == TokenType::AndAnd || node.op == TokenType::OrOr);
    Takes takes = generic ? Takes::Values : floating ? Takes::Numbers : Takes::Integers;
    auto made = std::make_unique<IntTreeCache>();
    Kind left = Kind::Constant, right = Kind::Constant;
    int leftHeight = operandOf(*node.left, takes, left, made->left, true);
    int rightHeight = operandOf(*node.right, takes, right, made->right, true);
    if (leftHeight < 0 || rightHeight < 0) return install(node, nullptr, -1);
    made->callsOut = callsOut(left, made->left) || callsOut(right, made->right);
    // A generic operation keeps its left value while the right runs: one read in place may be
    // stored over by a call there (the full path keeps it rooted).
    if (generic && !logic && callsOut(right, made->right) && left != Kind::Constant) return install(node, nullptr, -1);
    made->node = &node;
    made->floating = floating;
    made->leftKind = left;
    made->rightKind = right;
    made->allocates = made->callsOut || allocates(left, made->left, takes) || allocates(right, made->right, takes);
    if (logic) {
        made->form = IntTreeCache::Logic;
        made->eval = Functions::chooseLogic(node.op == TokenType::AndAnd, left, right);
    } else if (generic) {
        made->form = IntTreeCache::Generic;
        made->allocates = true;
        made->eval = isTextComparison(node.op) ? Functions::chooseComparison(node.op, left, right)
                                               : Functions::chooseGeneric(left, right);
        if (isTextComparison(node.op) && Functions::isByteLeaf(left, made->left) && right == Kind::Variable)
            made = fuseByte(std::move(made), 2);
    } else {
        made->form = isArithmeticOperation(op) ? IntTreeCache::Arithmetic : IntTreeCache::Comparison;
        made->eval = Functions::choose(op, left, right, elementInPlace(left, made->left) && elementInPlace(right, made->right));
    }
    return install(node, std::move(made), 1 + std::max(leftHeight, rightHeight));
}

void IntTreeCompiler::compile(AssignStmt& node, AssignCache& cache) {
    Expression& object = *cache.index->object;
    if (object.runtimeShortcut == VariableShortcut) cache.array = static_cast<VariableCache*>(object.runtimeCache.get());
    else cache.row = static_cast<IndexExpr*>(&object); // an element read in place
    Kind index = Kind::Constant, stored = Kind::Constant;
    operandOf(*cache.index->index, Takes::Values, index, cache.storedIndex);
    bool readInPlace = operandOf(*node.value, Takes::Values, stored, cache.storedValue) >= 0;
    size_t form = readInPlace ? size_t(stored) : KINDS;
    if (readInPlace && stored == Kind::Element) {
        auto& source = *static_cast<const ElementCache*>(cache.storedValue.element->runtimeCache.get());
        if (source.inPlace)
            form = cache.array && source.array->name == cache.array->name ? Functions::SAME_ARRAY : Functions::ELEMENT_IN_PLACE;
    }
    cache.store = Functions::chooseStore(node.op, index, form);
}

bool IntTreeCompiler::compileNameStore(AssignStmt& node, AssignCache& cache) {
    Kind stored = Kind::Constant;
    if (!node.value || operandOf(*node.value, Takes::Values, stored, cache.storedValue) < 0) return false;
    cache.store = Functions::chooseNameStore(
        Functions::statementForm(stored, stored == Kind::Tree ? cache.storedValue.tree : nullptr));
    // `x = x + 1`, `n = n * k`: the name stepped where it lies.
    if (const IntTreeCache* tree = stored == Kind::Tree ? cache.storedValue.tree : nullptr;
        tree && tree->node && tree->form == IntTreeCache::Arithmetic && !tree->floating &&
        tree->leftKind == Kind::Variable && tree->left.variable->name == cache.variable->name &&
        (tree->rightKind == Kind::Constant || tree->rightKind == Kind::Variable)) {
        auto op = ResolvedOp(tree->node->resolvedOp);
        if (op >= ResolvedOp::IntAdd && op <= ResolvedOp::IntMul) cache.store = Functions::chooseStep(op, tree->rightKind);
    }
    node.runtimeShortcut = NameStoreShortcut;
    return true;
}

bool IntTreeCompiler::compileCompoundName(AssignStmt& node, AssignCache& cache) {
    Kind operand = Kind::Constant;
    if (node.op < TokenType::PlusAssign || node.op > TokenType::PercentAssign || !node.value ||
        operandOf(*node.value, Takes::Values, operand, cache.storedValue) < 0)
        return false;
    cache.store = Functions::chooseCompound(node.op, operand);
    node.runtimeShortcut = NameStoreShortcut;
    return true;
}

void IntTreeCompiler::compilePush(ExprStmt& node) {
    node.runtimeCache = std::make_unique<RuntimeNodeCache>(); // asked once, whatever the answer
    auto& call = static_cast<CallExpr&>(*node.expression);
    auto* member = nodeAs<MemberExpr>(call.callee.get());
    if (call.arguments.size() != 1 || !call.arguments[0] || !member || !member->object || !member->runtimeCache ||
        member->object->runtimeShortcut != VariableShortcut || !fitsAsIs(Value(), call.resultCheck))
        return;
    if (static_cast<const MemberCache&>(*member->runtimeCache).arrayMethod != ArrayMethod::Push) return;
    Kind kind = Kind::Constant;
    IntTreeCache::Operand pushed{};
    if (operandOf(*call.arguments[0], Takes::Values, kind, pushed) < 0 || allocates(kind, pushed, Takes::Values) ||
        callsOut(kind, pushed))
        return;
    auto made = std::make_unique<PushCache>();
    made->push = Functions::choosePush(kind);
    made->array = static_cast<VariableCache*>(member->object->runtimeCache.get());
    made->pushed = pushed;
    node.runtimeCache = std::move(made);
    node.runtimeShortcut = PushStatementShortcut;
}

bool IntTreeCompiler::compile(VarDeclStmt& node, VarDeclCache& cache) {
    Kind initial = Kind::Constant;
    if (!node.initializer || operandOf(*node.initializer, Takes::Values, initial, cache.initial) < 0) return false;
    cache.run = Functions::chooseLet(Functions::statementForm(initial, initial == Kind::Tree ? cache.initial.tree : nullptr));
    node.runtimeShortcut = LetStoreShortcut;
    return true;
}

// An index tree `name + c`, `c + name`, `name - c`, `name + name` or `name - name` of ints:
// read in place as the names and what they add (see ElementCache::indexName), and a named
// array's element with it.
void IntTreeCompiler::offsetIndex(ElementCache& cache) {
    const IntTreeCache& tree = *cache.index.tree;
    if (tree.form != IntTreeCache::Arithmetic || tree.floating || tree.height != 1 || !tree.node) return;
    auto op = ResolvedOp(tree.node->resolvedOp);
    if ((op == ResolvedOp::IntAdd || op == ResolvedOp::IntSub) && tree.leftKind == Kind::Variable &&
        tree.rightKind == Kind::Variable) {
        cache.indexName = tree.left.variable;
        cache.indexOther = tree.right.variable;
        cache.otherSubtracted = op == ResolvedOp::IntSub;
    } else if (op == ResolvedOp::IntAdd && tree.leftKind == Kind::Variable && tree.rightKind == Kind::Constant) {
        cache.indexName = tree.left.variable;
        cache.indexOffset = uint64_t(tree.right.constant);
    } else if (op == ResolvedOp::IntAdd && tree.leftKind == Kind::Constant && tree.rightKind == Kind::Variable) {
        cache.indexName = tree.right.variable;
        cache.indexOffset = uint64_t(tree.left.constant);
    } else if (op == ResolvedOp::IntSub && tree.leftKind == Kind::Variable && tree.rightKind == Kind::Constant) {
        cache.indexName = tree.left.variable;
        cache.indexOffset = uint64_t(0) - uint64_t(tree.right.constant);
    } else {
        return;
    }
    cache.inPlace = cache.source == ElementCache::Named;
    cache.read = Functions::chooseReadAtOffset(cache.source);
}

void IntTreeCompiler::compile(IndexExpr& node) {
    auto made = std::make_unique<ElementCache>();
    Expression& object = *node.object;
    switch (object.runtimeShortcut) {
    case VariableShortcut: made->array = static_cast<VariableCache*>(object.runtimeCache.get()); break;
    case ElementShortcut:
        made->source = ElementCache::Row;
        made->row = static_cast<IndexExpr*>(&object);
        made->mayAllocate = static_cast<const ElementCache*>(object.runtimeCache.get())->mayAllocate;
        break;
    case FieldShortcut:
        made->source = ElementCache::Field;
        made->field = static_cast<MemberExpr*>(&object);
        made->mayAllocate = true;
        break;
    default: return;
    }
    Kind index = Kind::Constant;
    if (operandOf(*node.index, Takes::Values, index, made->index) < 0) return;
    // The array is read before the index, as visit(IndexExpr) reads them; an index that only
    // reads changes no binding, so the array stays reachable where it was found meanwhile.
    made->mayAllocate = made->mayAllocate || allocates(index, made->index, Takes::Values);
    made->read = Functions::chooseRead(made->source, index);
    made->inPlace = made->source == ElementCache::Named && (index == Kind::Constant || index == Kind::Variable);
    made->constantIndex = index == Kind::Constant;
    if (index == Kind::Variable) made->indexName = made->index.variable;
    if (index == Kind::Tree) offsetIndex(*made);
    node.runtimeCache = std::move(made);
    node.runtimeShortcut = ElementShortcut;
}

const IntTreeCache* IntTreeCompiler::callLeaf(const Expression& call) {
    if (call.nodeKind != NodeKind::CallExpr || !call.runtimeCache) return nullptr;
    auto& cache = static_cast<CallCache&>(*call.runtimeCache);
    if (!cache.leaf) {
        auto made = std::make_unique<IntTreeCache>();
        made->left.call = static_cast<CallExpr*>(const_cast<Expression*>(&call));
        made->eval = &Functions::call;
        made->form = IntTreeCache::Generic; // any value, read as the operation reads its operands
        made->height = 1;
        made->allocates = true;
        made->callsOut = true;
        lengthInPlace(static_cast<const CallExpr&>(call), *made);
        if (Interpreter::takesOneByte(static_cast<const CallExpr&>(call))) made->eval = &Functions::oneByte;
        cache.leaf = std::move(made);
    }
    return cache.leaf.get();
}

void IntTreeCompiler::lengthInPlace(const CallExpr& call, IntTreeCache& leaf) {
    auto* member = call.arguments.empty() ? nodeAs<MemberExpr>(call.callee.get()) : nullptr;
    if (!member || !member->object || !member->runtimeCache) return;
    const auto& names = static_cast<const MemberCache&>(*member->runtimeCache);
    if (names.arrayMethod != ArrayMethod::Size) return;
    Kind receiver = Kind::Constant;
    IntTreeCache::Operand read{};
    if (operandOf(*member->object, Takes::Values, receiver, read) != 0) return;
    // An element is found quietly only in a named array at a name or a constant.
    auto named = [](const Expression* e) { return e && e->runtimeShortcut == VariableShortcut; };
    if (receiver == Kind::Element &&
        (!named(read.element->object.get()) || !read.element->index ||
         !(named(read.element->index.get()) || read.element->index->runtimeShortcut == ConstantShortcut)))
        return;
    if (IntTreeCache::Eval eval = Functions::chooseLength(receiver, names.stringMethod == StringMethod::Length)) {
        leaf.eval = eval;
        leaf.right = read;
        leaf.rightKind = receiver;
    }
}

bool IntTreeCompiler::compileTextComparison(BinaryExpr& node) {
    auto plainText = [](const Expression& operand) -> const std::string* {
        return operand.runtimeShortcut == PlainStringShortcut ? &static_cast<const LiteralExpr&>(operand).text : nullptr;
    };
    bool literalLeft = false;
    const std::string* text = plainText(*node.right);
    if (!text && (text = plainText(*node.left))) literalLeft = true;
    if (!text) return false;
    if (compileTypeTest(node, *text, literalLeft)) return true;
    auto made = std::make_unique<IntTreeCache>();
    Kind kind = Kind::Constant;
    int height = operandOf(literalLeft ? *node.right : *node.left, Takes::Values, kind, made->left, true);
    made->right.text = text;
    made->node = &node;
    made->form = IntTreeCache::Comparison;
    made->callsOut = height >= 0 && callsOut(kind, made->left);
    made->allocates = true; // the plain evaluator's literal, when the operand is no string
    if (height < 0 || kind == Kind::Constant) {
        // Not a tree: evaluated in full, then compared.
        made->eval = Functions::chooseText(node.op, KINDS, literalLeft);
        node.runtimeCache = std::move(made);
        node.runtimeShortcut = TextPairShortcut;
        return true;
    }
    made->leftKind = kind;
    made->eval = Functions::chooseText(node.op, size_t(kind), literalLeft);
    if (Functions::isByteLeaf(kind, made->left)) made = fuseByte(std::move(made), literalLeft ? 1 : 0);
    return install(node, std::move(made), height + 1);
}

bool IntTreeCompiler::compileTypeTest(BinaryExpr& node, const std::string& text, bool literalLeft) {
    if (node.op != TokenType::EqualEqual && node.op != TokenType::NotEqual) return false;
    auto* call = nodeAs<CallExpr>(literalLeft ? node.right.get() : node.left.get());
    if (!call || call->arguments.size() != 1 || !call->arguments[0] || !call->callee ||
        call->callee->nodeKind != NodeKind::IdentifierExpr || call->callee->runtimeShortcut != VariableShortcut)
        return false;
    auto made = std::make_unique<TypeTestCache>(text);
    Kind kind = Kind::Constant;
    // An argument that may call out could change what the callee's name holds.
    if (operandOf(*call->arguments[0], Takes::Values, kind, made->argument) < 0 || callsOut(kind, made->argument))
        return false;
    made->callee = static_cast<VariableCache*>(call->callee->runtimeCache.get());
    made->right.text = &text;
    made->node = &node;
    made->form = IntTreeCache::Comparison;
    made->allocates = true; // the call's full path, when the name holds another function
    made->callsOut = true;
    made->whole = Functions::chooseText(node.op, KINDS, literalLeft);
    made->eval = Functions::chooseTypeTest(node.op == TokenType::EqualEqual, kind);
    // A tree over the call's leaf, so `||` and `&&` above it take it as theirs.
    return install(node, std::move(made), 2);
}

bool IntTreeCompiler::compileNullTest(BinaryExpr& node) {
    if (node.op != TokenType::EqualEqual && node.op != TokenType::NotEqual) return false;
    auto isNull = [](const Expression& operand) {
        return operand.runtimeShortcut == ConstantShortcut &&
               static_cast<ConstantCache*>(operand.runtimeCache.get())->value.tag == ValueType::Null;
    };
    // The operand tested: the side that is not the null literal (the left one when both are).
    const Expression* tested = isNull(*node.right) ? node.left.get() : isNull(*node.left) ? node.right.get() : nullptr;
    if (!tested) return false;
    auto made = std::make_unique<IntTreeCache>();
    const bool equal = node.op == TokenType::EqualEqual;
    switch (tested->runtimeShortcut) {
    case VariableShortcut:
        made->left.variable = static_cast<VariableCache*>(tested->runtimeCache.get());
        made->eval = equal ? &Functions::nullTest<Kind::Variable, true> : &Functions::nullTest<Kind::Variable, false>;
        break;
    case FieldShortcut:
        made->left.field = static_cast<MemberExpr*>(const_cast<Expression*>(tested));
        made->eval = equal ? &Functions::nullTest<Kind::Field, true> : &Functions::nullTest<Kind::Field, false>;
        made->allocates = true;
        break;
    case ElementShortcut:
        made->left.element = static_cast<IndexExpr*>(const_cast<Expression*>(tested));
        made->eval = equal ? &Functions::nullTest<Kind::Element, true> : &Functions::nullTest<Kind::Element, false>;
        made->allocates = static_cast<const ElementCache*>(tested->runtimeCache.get())->mayAllocate;
        break;
    default: return false; // compiled as any other generic operation
    }
    made->form = IntTreeCache::Comparison;
    made->node = &node;
    return install(node, std::move(made), 1);
}

bool IntTreeCompiler::compile(UnaryExpr& node) {
    const bool minus = node.op == TokenType::Minus;
    if ((!minus && node.op != TokenType::Not) || !node.operand || node.runtimeCache) return false;
    auto made = std::make_unique<IntTreeCache>();
    Kind operand = Kind::Constant;
    Takes takes = minus ? Takes::Numbers : Takes::Values;
    int height = operandOf(*node.operand, takes, operand, made->left, true);
    // A constant operand makes the whole a constant (see visit(UnaryExpr)).
    if (height < 0 || operand == Kind::Constant) return install(node, nullptr, -1);
    made->form = minus ? IntTreeCache::Arithmetic : IntTreeCache::Logic;
    made->unary = &node;
    made->callsOut = callsOut(operand, made->left);
    made->allocates = made->callsOut || allocates(operand, made->left, takes);
    made->eval = Functions::chooseUnary(minus, operand);
    return install(node, std::move(made), height + 1);
}

} // namespace vesk
