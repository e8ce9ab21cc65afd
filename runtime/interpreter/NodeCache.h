#pragma once

#include "frontend/ast/ASTNode.h"
#include "frontend/ast/Parameter.h"
#include "frontend/StringInterpolation.h"
#include "runtime/interpreter/BuiltinMethods.h"
#include "runtime/interpreter/CaseTable.h"
#include "runtime/interpreter/CommonNames.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace vesk {

// What the interpreter keeps in a node's cache slot, filled on the node's first evaluation.

struct NameCache : RuntimeNodeCache {
    explicit NameCache(Name name) : name(name) {}
    Name name;
};

// Tags of the caches that `Interpreter::evaluate` reads directly, without visiting the node;
// kept in the node's `runtimeShortcut`.
// IntOperandsShortcut marks an integer operation whose operands are names, constants or such
// operations themselves (an integer tree at most INT_TREE_DEPTH deep): it is evaluated in one
// step, with no value passing through `lastValue` and nothing rooted.
// On statements, NameAssignShortcut marks a plain `name = value` (its AssignCache is in place).
enum Shortcut : uint8_t {
    NoShortcut = 0,
    VariableShortcut = 1,
    ConstantShortcut = 2,
    IntOperandsShortcut = 3,
    NameAssignShortcut = 6,
    // On calls: the callee is no member access (the call's CallCache is in place).
    PlainCallShortcut = 7,
    // On an `if` with no else: its condition is an integer tree and its branch `{ return e }`
    // (GuardCache).
    GuardShortcut = 8,
    // On a binary node: an integer operation that cannot fail, on operands that are no
    // integer tree (calls, members): both are evaluated and combined, nothing else tested.
    IntPairShortcut = 9,
    // On a function body: ReturnPlanShortcut once its ReturnPlan is made; NoReturnPlanShortcut
    // when it has none; PendingReturnPlanShortcut while its guards are not all compiled yet.
    ReturnPlanShortcut = 10,
    NoReturnPlanShortcut = 11,
    PendingReturnPlanShortcut = 12,
    // On a binary node: a float operation on operands that are no arithmetic tree.
    FloatPairShortcut = 13,
    // `x.f` and `x[i]` with `x` a name and `i` read without running anything (readsOnly):
    // read in place by Interpreter::fieldOperand and elementOperand (through its ElementCache);
    // `x` of an element read may be such an element read (`x[i][j]`) or field read (`x.f[i]`).
    FieldShortcut = 14,
    ElementShortcut = 15,
    // On statements: a plain `x[i] = value` with `x` a name (or an element read in place) and
    // `i` read without running anything, or `x.f = value` with `x` a name and the value a name or
    // a constant: run by the store function in its AssignCache.
    CompiledStoreShortcut = 16,
    // On a `let` with an initializer, seen once (its VarDeclCache is in place): run by
    // Interpreter::declare straight from the statement loop.
    LetShortcut = 17,
    // On a call `x.length()` with `x` a name, seen once (its CallCache is in place): the length
    // of an array or string in `x` is read in place; any other receiver takes the member call.
    LengthShortcut = 18,
    // On a binary node the checker left generic, whose operands are no tree (calls, mostly):
    // both are evaluated, two ints under an operator that cannot fail combined at once, and
    // anything else takes the generic path.
    GenericPairShortcut = 19,
    // On statements: `name op= value`, seen once (its AssignCache is in place): run by
    // Interpreter::compoundAssignName, which appends a string to a string in place.
    CompoundNameShortcut = 20,
    // On a string literal with no braces and no backslashes, made once (its LiteralCache is in
    // place): its string, while the run that made it lasts, is read without a visit.
    PlainStringShortcut = 21,
    // On statements, seen once: `name = value` (its AssignCache's `store` runs it) and `let name
    // = value` (its VarDeclCache's `run`) whose value is read in place (a name, a constant, `x.f`,
    // `x[i]`) or is a compiled tree, an arithmetic one evaluated by the statement's own function.
    NameStoreShortcut = 22,
    LetStoreShortcut = 23,
    // On a binary node: a comparison of a plain string literal with an operand that is no tree
    // (a call, mostly): the operand is evaluated and compared with the literal's text by the
    // function in its IntTreeCache, which is no tree operand itself.
    TextPairShortcut = 24,
    // On a binary node the checker typed a string join, whose chain of links is short enough to
    // evaluate by recursion: both operands evaluated and joined by Interpreter::concatPair.
    ConcatPairShortcut = 25,
    // On a call of a string method with at most two arguments, seen once: the receiver a name or
    // `a[i]` of names and constants, each argument a name, a constant, a plain string literal or
    // a tree that allocates nothing. A string found there takes the method at once
    // (Interpreter::textMethodInPlace); anything else takes the full call.
    TextMethodShortcut = 26,
    // On a call whose callee is a member access `x.m`, seen once (its CallCache is in place) and
    // no case for the two above: Interpreter::memberCall runs it straight from evaluate.
    MemberCallShortcut = 27,
    // On an `if` (no guard): its BranchPlan is in place; the `if` runs the branch it picks
    // statement by statement, with no visit of a block that defines nothing.
    BranchPlanShortcut = 28,
    // On a call whose callee is a name that held a native when the site last ran: the name is
    // read and a native found there is called at once (Interpreter::callNativeSite); anything
    // else takes the full call, which marks the site again.
    NativeCallShortcut = 29,
    // On an expression statement `name++` or `name--` seen once (the step's TargetCache names
    // its variable): an int in the variable is stepped where it lies, straight from the
    // statement loop; anything else takes the full step.
    StepNameShortcut = 30,
    // On an expression statement `x.push(v)` whose call has taken the member call's shortcut,
    // with `x` a name and `v` read without running anything (its PushCache in place): an array
    // in `x` takes `v` straight from the statement loop; anything else takes the full call.
    PushStatementShortcut = 31,
    // On a call `typeof(x)` whose callee name held the builtin `typeof` when the site last ran
    // and whose argument is a name or a constant: while the name still holds the builtin, the
    // string kept for the kind of `x` is the answer (Interpreter::typeNameCall); anything else
    // takes the native call.
    TypeNameShortcut = 32
};

// How deep an integer tree may nest: its evaluation recurses on the native stack.
inline constexpr uint8_t INT_TREE_DEPTH = 16;

// A name read or written by the evaluator. Once it is found in the global scope (which never
// moves or drops a binding) the storage is remembered for that interpreter's run.
struct VariableCache : RuntimeNodeCache {
    explicit VariableCache(Name name) : name(name), bits(name.bits()) {}
    Name name;
    uint64_t bits;
    // Where the binding is looked for first: the scope `depth` steps out from the reading scope,
    // inline slot `slot`; checked against the slot's name on every use. The scope resolver fixes
    // this address when no scope in between can ever bind the name (`addressed`); otherwise it
    // is the slot where the name was last found in the innermost scope, which can never be
    // shadowed.
    uint8_t depth = 0;
    uint8_t slot = 0;
    bool addressed = false;
    // For a name bound in none of the scopes between the reading scope and the top level of
    // its file: one more than the number of those scopes (0: not known). When the top level
    // is the global scope, the global is read with no search.
    uint8_t topLevelDepth = 0;
    // For a name of a method body that no scope out to the method's own binds and no sibling
    // method takes: one more than the number of scopes out to the method's scope, whose parent
    // is the global scope (0: not such a name). That scope may still bind it (a field the
    // instance gained later): the global is read when its name bits show it cannot.
    uint8_t methodDepth = 0;
    // For a name of a method body that only a sibling method of the class can bind: one more
    // than the number of scopes out to the method's own scope (0: not such a name).
    uint8_t siblingDepth = 0;
    static constexpr uint8_t NO_SLOT = 0xFF;
    uint64_t run = 0; // the interpreter whose global storage `global` points into
    Value* global = nullptr;
};

class Interpreter;
class ReturnStmt;

// An operation of an integer tree (see IntOperandsShortcut), compiled when it is marked: its
// operands are taken out of their nodes, and `eval` is the function made for its operator and
// the kinds of its two operands, so evaluating it tests nothing but a zero divisor. Float
// operations, `&&` and `||` (both operands always run), generic operations, unary minus and
// `not` are compiled the same way; a unary operation keeps its operand in `left`.
struct IntTreeCache : RuntimeNodeCache {
    // What the operation gives: a number (arithmetic or a negation), a Boolean from a
    // comparison or a logical operator, or any value from a generic operation (one the checker
    // left untyped). Only numbers are operands of arithmetic.
    enum Form : uint8_t { Arithmetic, Comparison, Logic, Generic };
    // Field: `x.f` and Element: `x[i]`, with `x` a name (or an element read, for Element) and `i` a
    // name, constant or tree.
    enum OperandKind : uint8_t { Constant, Variable, Tree, Field, Element };
    static constexpr size_t OPERAND_KINDS = 5;
    union Operand {
        int64_t constant;
        double number; // a float tree's constant
        const Value* value; // the constant of an operation reading whole values, in its literal's cache
        const std::string* text; // the plain string literal a text comparison compares with
        VariableCache* variable;
        const IntTreeCache* tree;
        class MemberExpr* field;
        class IndexExpr* element;
        class CallExpr* call; // a call leaf's (see IntTreeCompiler::callLeaf)
    };
    using Eval = Value (*)(Interpreter&, const IntTreeCache&);

    Eval eval = nullptr;
    Operand left{}, right{};
    uint8_t height = 0; // 1 for an operation on names and constants
    Form form = Arithmetic;
    bool floating = false; // a float operation: no operand of an integer one
    OperandKind leftKind = Constant, rightKind = Constant; // what `eval` was made for
    // Evaluating it may allocate: a generic operation may join strings, and a field read whole
    // from what is no instance may make a bound method.
    bool allocates = false;
    // Evaluating it runs a call, which may store into any variable: a value read in place
    // before it may be gone from where it was read.
    bool callsOut = false;
    const class BinaryExpr* node = nullptr; // where a zero divisor is reported; null when unary
    const class UnaryExpr* unary = nullptr;  // a unary operation: where a refused operand is reported
};

// An element read `x[i]` marked ElementShortcut: the function made for where its array comes
// from (a name, an element read in place for `x[j][i]`, a field read in place for `x.f[i]`)
// and the kind of its index (a constant, a name or a tree), with both taken out of their nodes.
struct ElementCache : RuntimeNodeCache {
    enum Source : uint8_t { Named, Row, Field };
    static constexpr size_t SOURCES = 3;
    using Read = Value (*)(Interpreter&, class IndexExpr&, const ElementCache&);
    Read read = nullptr;
    Source source = Named;
    // A field read on the way may make a value (a bound method, when `x` holds no instance).
    bool mayAllocate = false;
    // A named array at a constant (`index.value` when `constantIndex`), a name, a name plus
    // or minus an int constant (`indexName`, plus `indexOffset` modulo 2^64, as the tree of
    // `i - 1` computes it) or a name plus or minus another (`indexOther`, subtracted when
    // `otherSubtracted`, as `c - w` computes it): an element in range is found where it lies,
    // with no call (see Interpreter::elementInPlace).
    // An element of any other source takes such an index where its names lie too.
    bool inPlace = false;
    bool constantIndex = false;
    bool otherSubtracted = false;
    VariableCache* indexName = nullptr;
    VariableCache* indexOther = nullptr;
    uint64_t indexOffset = 0;
    union {
        VariableCache* array;
        class IndexExpr* row;
        class MemberExpr* field;
    };
    IntTreeCache::Operand index{};
    ElementCache() : array(nullptr) {}
};

// Whether evaluating `node` only reads, allocating nothing: a name, a constant or such a tree.
inline bool readsOnly(const ASTNode* node) {
    return node && (node->runtimeShortcut == VariableShortcut || node->runtimeShortcut == ConstantShortcut ||
                    (node->runtimeShortcut == IntOperandsShortcut &&
                     !static_cast<const IntTreeCache*>(node->runtimeCache.get())->allocates));
}
// The same, or an element read that allocates nothing: besides reading, all it may do is
// report an index out of range.
inline bool readsWithoutAllocating(const ASTNode* node) {
    return readsOnly(node) || (node && node->runtimeShortcut == ElementShortcut &&
                               !static_cast<const ElementCache*>(node->runtimeCache.get())->mayAllocate);
}

// A string literal's text split into literal runs and parsed "{...}" parts.
struct InterpolationPlan {
    using Piece = InterpolationPiece;
    std::vector<Piece> pieces;
    void build(const std::string& text, size_t start);
};

struct LiteralCache : RuntimeNodeCache {
    bool plain = false; // no brace and no backslash: interpolation would return the text unchanged
    std::unique_ptr<InterpolationPlan> plan;
    // A plain literal's string, made once per run and kept for the run (strings never change);
    // `run` tells it from one an earlier interpreter made.
    Value made;
    uint64_t run = 0;
};

// The value of a number, Boolean or null literal.
struct ConstantCache : RuntimeNodeCache {
    explicit ConstantCache(Value value) : value(value) {}
    Value value;
};

using ParameterChecks = std::shared_ptr<const std::vector<ValueCheck>>;

struct FunctionCache : RuntimeNodeCache {
    Name name;
    std::shared_ptr<const std::vector<Name>> parameters;
    ParameterChecks parameterChecks; // null when no parameter's argument needs a check
};

// What every call of one method reuses: its name and parameters, and the layout of its scope
// as the last call found it. A scope holds the instance's fields in their order, `this`, then
// the parameters; when those names were all distinct and no method name of the class was among
// them, the next call with the same class and the same field names lays its scope out directly,
// slot by slot, with the same bindings the general path would make.
struct MethodCache : FunctionCache {
    const struct ClassDef* layoutClass = nullptr;
    std::vector<Name> layoutFields;
    uint64_t layoutBits = 0; // the scope's name bits with that layout
    size_t layoutFieldCount = 0;
    // With the layout: the fields whose variables the body may change but alongside the field
    // (bit i for field i), the only ones compared at the end; with none, the call keeps no
    // entry values and writes nothing back. The body never names a sibling method, so none is
    // bound.
    uint64_t layoutStores = ~uint64_t(0);
    bool layoutNamesMethods = true;
    Name self = CommonNames::get().self;
    const Name* parameterNames = nullptr; // the parameters' storage, held by `parameters`
    size_t parameterCount = 0;
    bool hasLayout = false;
};

// The checks of a parameter list's arguments; null when none needs one.
inline ParameterChecks parameterChecksOf(const std::vector<Parameter>& parameters) {
    for (const Parameter& p : parameters) {
        if (p.valueCheck == ValueCheck::None) continue;
        auto checks = std::make_shared<std::vector<ValueCheck>>();
        for (const Parameter& each : parameters) checks->push_back(each.valueCheck);
        return checks;
    }
    return nullptr;
}

// An `if (a < b) { return e }` with no else, seen once: the compiled condition and the return.
struct GuardCache : RuntimeNodeCache {
    GuardCache(const IntTreeCache& condition, ReturnStmt& onTrue) : condition(condition), onTrue(onTrue) {}
    const IntTreeCache& condition;
    ReturnStmt& onTrue;
};

// Statements run in the scope they stand in: a block's statements when the block defines
// nothing, else the one statement itself (which opens its own scope if it needs one). Empty for
// a missing branch.
struct StatementRange {
    const std::shared_ptr<Statement>* begin = nullptr;
    const std::shared_ptr<Statement>* end = nullptr;
};

// A function body made only of guards `if (a < b) { return e }`, `let`s, assignments and
// expression statements, and a last `return e` (a last if/else chain whose arms only return gives
// guards and a last return too; a body whose last statement is none of these ends with null): a
// call runs these steps in order and returns the value directly, with no return signal raised
// and cleared. Made once every guard's condition is a compiled tree or a call (its leaf); the
// other statements run as the statement loop runs them, and none of them can raise a return,
// break or continue.
struct ReturnPlan : RuntimeNodeCache {
    struct Step {
        const IntTreeCache* condition = nullptr; // a guard's; null for any other step
        Statement* statement = nullptr;          // the guard's return, or a `let` or name store
        StatementRange run;                      // else: statements run by the statement loop's dispatch
    };
    std::vector<Step> steps;
    ReturnStmt* last = nullptr; // none when the body ends without a return
    uint16_t calls = 0; // calls that ended with some guard not compiled yet
};

struct BlockCache : RuntimeNodeCache {
    bool needsScope = true; // the block defines names of its own
};

// An `if` / `else if` / `else` chain, seen once: each arm's condition and branch in order, and
// the final else (empty when there is none).
struct BranchPlan : RuntimeNodeCache {
    struct Arm {
        const std::shared_ptr<Expression>* condition;
        StatementRange branch;
    };
    std::vector<Arm> arms;
    StatementRange otherwise;
};

// For each arm of a `match`, whether it runs in a scope of its own; and its patterns when all
// are constants (`constant` false when some is not).
struct ArmScopesCache : RuntimeNodeCache {
    std::vector<bool> opensScope;
    CaseTable cases;
    bool constant = false;
};

// The case values of a `switch` when all are constants (`constant` false when some is not).
struct SwitchCache : RuntimeNodeCache {
    CaseTable cases;
    bool constant = false;
};

struct VarDeclCache : RuntimeNodeCache {
    enum Default : uint8_t { Null, Int, Float, String, Bool };
    Name name;
    uint64_t bits; // the name's, computed once for every binding
    Default fallback = Null;
    // The inline slot the scope resolver gave the name in the scope it is declared in, where it
    // is bound whatever order the scope's declarations run in (see Environment::defineAt).
    uint8_t slot = VariableCache::NO_SLOT;
    // A `let` marked LetStoreShortcut: the function made for its initializer (see
    // IntTreeCompiler::compile), which is taken out of its node.
    using Run = void (*)(Interpreter&, class VarDeclStmt&, const VarDeclCache&);
    Run run = nullptr;
    IntTreeCache::Operand initial{};

    // A `let` of `variable` whose annotation reads `type`.
    VarDeclCache(const std::string& variable, const std::string& type) : name(variable), bits(name.bits()) {
        fallback = type == "int"                        ? Int
                   : type == "float"                    ? Float
                   : type == "string"                   ? String
                   : type == "Boolean" || type == "bool" ? Bool
                                                        : Null;
    }
};

struct NamesCache : RuntimeNodeCache {
    std::vector<Name> names;
};

// The variable an increment stores into, when its target is a bare name.
struct TargetCache : RuntimeNodeCache {
    std::unique_ptr<VariableCache> variable;
};

// An assignment's target, sorted once: a name (with its variable), a field or an element.
struct AssignCache : RuntimeNodeCache {
    enum Kind : uint8_t { NameTarget, FieldTarget, IndexTarget, Other };
    Kind kind = Other;
    Name name;
    std::unique_ptr<VariableCache> variable;
    class MemberExpr* member = nullptr;
    class IndexExpr* index = nullptr;
    uint32_t fieldSlot = 0; // where a field target was found last (see ClassInstanceObject::findField)
    // A field target reached through `any`: the field's declared check in the class of the
    // instance stored into last (`checkedClass`), valid in the interpreter `checkedRun` while
    // its class generation stays `checkedGeneration`.
    ValueCheck declaredCheck = ValueCheck::None;
    Name checkedClass;
    uint64_t checkedRun = 0;
    uint64_t checkedGeneration = ~uint64_t(0);
    // An `x[i] = v` marked CompiledStoreShortcut: the function made for the kinds of `i` and `v`
    // (see IntTreeCompiler::compile), the name `x` (or, for `x[j][i] = v`, the element read
    // `row` that gives the array) and both operands taken out of their nodes; an `x.f = v` so
    // marked: the name `x` in `array` and `v`'s name or constant in `storedValue` (of the kind
    // `fieldValueKind`). A `name = v` marked NameStoreShortcut: the function made for `v`,
    // taken out of its node into `storedValue`.
    using Store = void (*)(Interpreter&, class AssignStmt&, const AssignCache&);
    Store store = nullptr;
    VariableCache* array = nullptr;
    class IndexExpr* row = nullptr;
    IntTreeCache::Operand storedIndex{}, storedValue{};
    IntTreeCache::OperandKind fieldValueKind = IntTreeCache::Constant;
    bool namesFieldStore = false; // `x.f = v` with `x` a name and `v` a name or a literal other than a string: may be compiled
};

// An expression statement marked PushStatementShortcut: the function made for the kind of the
// pushed value, the array's name and the value taken out of their nodes.
struct PushCache : RuntimeNodeCache {
    using Push = void (*)(Interpreter&, class ExprStmt&, const PushCache&);
    Push push = nullptr;
    VariableCache* array = nullptr;
    IntTreeCache::Operand pushed{};
};

struct MemberCache : RuntimeNodeCache {
    Name member;
    StringMethod stringMethod = StringMethod::None; // what the name is as a method of strings
    ArrayMethod arrayMethod = ArrayMethod::None;    // and of arrays
    bool isIndex = false; // all digits: a tuple element
    uint32_t fieldSlot = 0; // where the field was found last in an instance's fields
    size_t index = 0;
    // The methods calls through this member found for the last few classes of receiver (index
    // -1: the class has none of that name), valid in the interpreter `methodRun` while its
    // class generation stays `methodGeneration`. One site calling one name on instances of
    // several classes finds each class's method here without a lookup.
    struct MethodEntry {
        Name owner;
        const struct ClassDef* cls = nullptr;
        int index = -1;
    };
    static constexpr uint8_t METHOD_ENTRIES = 4;
    MethodEntry methods[METHOD_ENTRIES];
    uint8_t methodCount = 0;
    uint8_t nextReplaced = 0; // the entry a new class takes once all are in use
    uint64_t methodRun = 0;
    uint64_t methodGeneration = ~uint64_t(0);
    // At a string method call read in place (TextMethodShortcut): the function made for the
    // method and for how the receiver is found, chosen once for the site.
    Value (*textCall)(Interpreter&, class CallExpr&) = nullptr;
    // Its arguments that are constants or plain literals (bit i of `fixedArguments` for
    // argument i), as they were read in run `fixedRun`: taken from here with no evaluation.
    Value fixedValues[2];
    // Its arguments that are names, read where they lie, and int trees, run by their function
    // (null for any other argument).
    VariableCache* namedArguments[2] = {nullptr, nullptr};
    const struct IntTreeCache* treeArguments[2] = {nullptr, nullptr};
    uint8_t fixedArguments = 0;
    uint64_t fixedRun = 0;
};

struct CallCache : RuntimeNodeCache {
    class MemberExpr* member = nullptr; // the callee when it is a member access
    MemberCache* memberCache = nullptr;
    uint8_t memberCalls = 0; // member calls made here before MemberCallShortcut
    // The call as an operand of compiled trees, made when one first takes it.
    std::unique_ptr<IntTreeCache> leaf;
    // A plain call: the parameter list of the script function this site called last, when the
    // site gives it as many arguments as it takes and it is called directly, and the checks
    // its arguments need here (null when none, or when the checker proved them all). A list
    // stands for one declaration (see Interpreter::fitSite); the site holds no function.
    const std::vector<Name>* fittedParameters = nullptr;
    const ValueCheck* checks = nullptr;
    // The callee's name when it is one, read where it is found to fetch the fitted function;
    // when that name is a global known for run `run`, its storage and the scopes out to it
    // (VariableCache::topLevelDepth), so the call reads it with no search.
    VariableCache* calleeName = nullptr;
    uint64_t run = 0;
    Value* global = nullptr;
    uint8_t topLevelDepth = 0;
    // A call of a sibling method by bare name (see Interpreter::callSibling): the method of its
    // name (index -1: none) in the class the calling method ran under last, in run `siblingRun`.
    // A class's methods never change and its definition outlives a later declaration of the
    // class for the whole run, so the class alone tells whether the index still holds.
    const struct ClassDef* siblingClass = nullptr;
    int siblingIndex = -1;
    uint64_t siblingRun = 0;
};

class ForStmt;
struct ForCache : RuntimeNodeCache {
    // The loop binds its names in a scope of its own, unless the block merger found that no
    // one outside the loop can read them (see BlockMerger): then in the scope around it.
    bool ownScope = true;
    bool counted = false;       // condition `N < limit`, `N <= limit` (or `>`, `>=` counting down), limit a constant, a name, `x.length()` or an operation
    bool inclusive = false;     // the condition is `N <= limit` (`N >= limit`)
    int64_t step = 1;           // the increment: `N++` 1, `N--` -1, `N += k` / `N -= k` / `N = N + k` / `N = N - k` by an int constant k
    bool literalLimit = false;  // the limit is an integer literal: read once
    bool lengthLimit = false;   // the limit is `x.length()`: read in place while `x` holds an array or a string
    bool operationLimit = false; // the limit is an operation (`n - 1`, `b + 3`): counted once it is one that reports nothing
    bool sumForm = false;     // body is exactly `A += N + K` (or `K + N`)
    Name counter, accumulator, addend;
    // Chosen on the loop's first counted run (see CountedLoop): the loop's run from its
    // condition on, one function made for how the body runs and how the limit is read; the
    // body's statements, the limit's name and a constant limit's value taken out of their
    // nodes. The body's form never changes once its block was seen.
    enum class Body : uint8_t { Single, Straight, Scoped, Visited };
    // The limit: a constant, a name read where it lies, the length of an array or a string in a
    // name read where it lies (limitName), else a length or a name read in full.
    enum class Limit : uint8_t { Constant, Name, Length, Other };
    // The condition: `N < limit`, `N <= limit`, `N > limit` or `N >= limit`.
    enum class Test : uint8_t { Below, AtMost, Above, AtLeast };
    static constexpr size_t BODIES = 4, LIMITS = 4, TESTS = 4;
    using Runs = bool (*)(Interpreter&, ForStmt&, const ForCache&);
    Runs runs = nullptr;
    const std::vector<std::shared_ptr<Statement>>* statements = nullptr;
    Value constantLimit;
    VariableCache* limitName = nullptr;
};

// What a `for` loop's shape allows (see ForCache), worked out once.
std::unique_ptr<ForCache> analyseFor(const ForStmt& node);

// The node's cache of type C, made by `make` on first use.
template <typename C, typename Make> C& nodeCache(const ASTNode& node, Make make) {
    if (RuntimeNodeCache* cache = node.runtimeCache.get()) return *static_cast<C*>(cache);
    std::unique_ptr<C> made = make();
    C& result = *made;
    node.runtimeCache = std::move(made);
    return result;
}

} // namespace vesk
