// Assignment to names, fields, tuple elements and array elements.
#include "frontend/ast/NodeCast.h"
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/interpreter/CompoundArithmetic.h"
#include "runtime/interpreter/IntTreeCompiler.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ScopeResolver.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"

namespace vesk {

// The value a compound operator stores: what the plain operator gives for the same operands,
// its refusals (a zero divisor, a string or object where a number belongs) included.
Value Interpreter::compound(TokenType op, Value current, Value operand, const SourceLocation& location) {
    switch (op) {
    case TokenType::PlusAssign: return binaryGeneric(TokenType::Plus, current, operand, location);
    case TokenType::MinusAssign: return binaryGeneric(TokenType::Minus, current, operand, location);
    case TokenType::StarAssign: return binaryGeneric(TokenType::Star, current, operand, location);
    case TokenType::SlashAssign: return binaryGeneric(TokenType::Slash, current, operand, location);
    case TokenType::PercentAssign: return binaryGeneric(TokenType::Percent, current, operand, location);
    default: return operand;
    }
}

namespace {

// The field's variable in `scope`, a method's scope, when that method runs on `instance`.
[[gnu::noinline]] void keepInMethodScope(Environment* scope, ClassInstanceObject* instance, Name name, Value value) {
    Name self = CommonNames::get().self;
    const Environment::Slot& selfSlot = scope->slots[scope->selfSlot];
    const Value* bound = scope->selfSlot < scope->count && selfSlot.name == self ? &selfSlot.value
                                                                                 : scope->findLocal(self);
    if (bound && bound->tag == ValueType::Object && bound->object == instance)
        if (Value* variable = scope->findLocal(name)) *variable = value;
}

} // namespace

void Interpreter::keepFieldVariable(ClassInstanceObject* instance, Name name, Value value) {
    // Inside a method of this instance the field is also a variable of the method's own scope:
    // keep the two in step. Only that scope is looked at, so a block's or a closure's local, a
    // parameter or a global that shares the field's name is never written instead. The search
    // is a leaf that saves no registers: most stores are made outside any method.
    Environment* scope = currentEnv;
    // A method's scope has the global scope as parent, so a chain holds at most one.
    while (!scope->methodScope) {
        scope = scope->parent;
        if (!scope || scope == globalEnv) return;
    }
    // Mostly the method runs on another instance than the one stored into: `this` where it
    // mostly lies tells so with no call.
    const Environment::Slot& self = scope->slots[scope->selfSlot];
    if (scope->selfSlot < scope->count && self.value.tag == ValueType::Object && self.value.object != instance &&
        self.name == selfName)
        return;
    keepInMethodScope(scope, instance, name, value);
}

// `x.f = value` or `x.f op= value` with `receiver` the value of `x`: stored, true, when `x` holds
// an instance whose field `f` sits where the site found it last and the value to store (for
// `op=`, two numbers combined) fits the place as it is.
[[gnu::always_inline]] inline bool Interpreter::storeFieldIfFits(AssignStmt& node, AssignCache& cache,
                                                                 const Value& receiver, Value value) {
    if (receiver.tag != ValueType::Object || !receiver.object || receiver.object->kind != GcKind::ClassInstance)
        return false;
    auto* instance = static_cast<ClassInstanceObject*>(receiver.object);
    Value* field = instance->fields.atSlot(cache.fieldSlot, cache.name);
    if (!field) return false;
    Value stored = value;
    if ((node.op != TokenType::Assign && !compoundNumbers(node.op, *field, value, stored)) ||
        !fitsAsIs(stored, node.valueCheck) ||
        (node.checksFieldAtRunTime && !fieldTakesAsIs(cache, instance, stored)))
        return false;
    *field = stored;
    keepFieldVariable(instance, cache.name, stored);
    return true;
}

bool Interpreter::fieldTakesAsIs(AssignCache& cache, ClassInstanceObject* instance, const Value& value) {
    if (cache.checkedClass != instance->className || cache.checkedGeneration != classGeneration ||
        cache.checkedRun != runId) [[unlikely]] {
        cache.declaredCheck = declaredFieldCheck(instance, cache.name);
        cache.checkedClass = instance->className;
        cache.checkedGeneration = classGeneration;
        cache.checkedRun = runId;
    }
    return passesAgain(value, cache.declaredCheck);
}

// `x.f = value` or `x.f op= value` past the shortcut of a name `x`: `x` evaluated, then the
// value stored into a tuple's element or an instance's field (made when missing) after the
// checks its place asks for. With `fitFirst`, an instance's field is first stored as the
// shortcut stores it. The temporary roots are left as found.
[[gnu::noinline]] void Interpreter::storeField(AssignStmt& node, AssignCache& cache, Value value, bool fitFirst) {
    size_t mark = tempRoots.size();
    storeFieldOf(node, cache, value, fitFirst);
    truncateRoots(mark);
}

void Interpreter::storeFieldOf(AssignStmt& node, AssignCache& cache, Value value, bool fitFirst) {
    bool isCompound = node.op != TokenType::Assign;
    tempRoots.push_back(value);
    Value object = evaluate(cache.member->object); // null at once after a signal
    if (controlSignal != ControlSignal::None) return;
    tempRoots.push_back(object);
    if (fitFirst && storeFieldIfFits(node, cache, object, value)) return;
    const std::string& member = cache.member->member;
    if (auto* tuple = object.as<TupleObject>()) {
        if (member.empty() || member[0] < '0' || member[0] > '9') return;
        size_t index = 0;
        for (char c : member) {
            if (c < '0' || c > '9') break;
            index = index * 10 + size_t(c - '0');
            if (index > tuple->elements.size()) break;
        }
        if (index >= tuple->elements.size()) return;
        if (isCompound) {
            value = compound(node.op, tuple->elements[index], value, node.location);
            tempRoots.push_back(value);
        }
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
        tuple->elements[index] = value;
        tuple->admittedAs = ValueCheck::None; // its elements are asked again at the next typed place
        return;
    }
    auto* instance = object.as<ClassInstanceObject>();
    if (!instance) return;
    if (isCompound) {
        const Value* current = fieldOf(instance, cache.name, cache.fieldSlot);
        value = compound(node.op, current ? *current : Value(), value, node.location);
        tempRoots.push_back(value);
    }
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
    if (node.checksFieldAtRunTime) value = admitField(instance, cache.name, value, node.value ? node.value->location : node.location);
    if (Value* field = fieldOf(instance, cache.name, cache.fieldSlot)) {
        *field = value;
    } else {
        instance->fields.append(cache.name, value);
        collector.noteGrowth(48);
    }
    keepFieldVariable(instance, cache.name, value);
}

// `x.f = v` marked CompiledStoreShortcut: `v` and then `x` read where their names lie (or `v` a
// constant), stored as the field store's shortcut stores; anything else (a name not found in
// place, no instance, a field elsewhere or a value its place must convert) as the full
// assignment goes on from there, reading the names again (reading a name changes nothing).
void Interpreter::storeFieldCompiled(Interpreter& interpreter, AssignStmt& node, const AssignCache& compiled) {
    auto& cache = const_cast<AssignCache&>(compiled); // the field's place and check are remembered
    const Value* value = cache.fieldValueKind == IntTreeCache::Constant ? cache.storedValue.value
                                                                         : interpreter.resolveInPlace(*cache.storedValue.variable);
    const Value* receiver = value ? interpreter.resolveInPlace(*cache.array) : nullptr;
    if (receiver && interpreter.storeFieldIfFits(node, cache, *receiver, *value)) [[likely]] return;
    interpreter.storeField(node, cache, interpreter.evaluate(node.value), false);
}

// `x.f = v` of a name or a constant, just stored as it is: its later runs take the store
// function, once both names are read by their shortcuts.
[[gnu::noinline]] void Interpreter::compileFieldStore(AssignStmt& node, AssignCache& cache, Expression& receiver) {
    bool constant = node.value->runtimeShortcut == ConstantShortcut;
    if (node.runtimeShortcut != NoShortcut || receiver.runtimeShortcut != VariableShortcut ||
        (!constant && node.value->runtimeShortcut != VariableShortcut))
        return;
    cache.array = static_cast<VariableCache*>(receiver.runtimeCache.get());
    if (constant) {
        cache.fieldValueKind = IntTreeCache::Constant;
        cache.storedValue.value = &static_cast<const ConstantCache&>(*node.value->runtimeCache).value;
    } else {
        cache.fieldValueKind = IntTreeCache::Variable;
        cache.storedValue.variable = static_cast<VariableCache*>(node.value->runtimeCache.get());
    }
    cache.store = &storeFieldCompiled;
    node.runtimeShortcut = CompiledStoreShortcut;
}

void Interpreter::visit(AssignStmt& node) {
    // A statement compiled whole, reached other than from a statement list (a loop's step).
    if (node.runtimeShortcut == NameStoreShortcut || node.runtimeShortcut == CompiledStoreShortcut) return storeCompiled(node);
    auto& cache = nodeCache<AssignCache>(node, [&] {
        auto made = std::make_unique<AssignCache>();
        if (auto* identifier = nodeAs<IdentifierExpr>(node.target.get())) {
            made->kind = AssignCache::NameTarget;
            made->name = Name(identifier->name);
            made->variable = std::make_unique<VariableCache>(made->name);
            copyAddress(*identifier, *made->variable);
        } else if (auto* member = nodeAs<MemberExpr>(node.target.get())) {
            made->kind = AssignCache::FieldTarget;
            made->member = member;
            made->name = Name(member->member);
            // A string literal is made anew each run: no constant to take out of its node.
            auto* literal = nodeAs<LiteralExpr>(node.value.get());
            made->namesFieldStore = node.op == TokenType::Assign && nodeAs<IdentifierExpr>(member->object.get()) &&
                                    (nodeAs<IdentifierExpr>(node.value.get()) || (literal && literal->kind != LiteralExpr::String));
        } else if (auto* index = nodeAs<IndexExpr>(node.target.get())) {
            made->kind = AssignCache::IndexTarget;
            made->index = index;
        }
        return made;
    });
    // Later runs of `name = value` and `name op= value` take the short paths in runStatements.
    if (cache.kind == AssignCache::NameTarget && node.runtimeShortcut == NoShortcut && fastPathsEnabled())
        node.runtimeShortcut = node.op == TokenType::Assign ? NameAssignShortcut : CompoundNameShortcut;

    Value value = evaluate(node.value);
    if (!node.target || controlSignal == ControlSignal::Throw) return;
    size_t mark = tempRoots.size();
    bool isCompound = node.op != TokenType::Assign;

    switch (cache.kind) {
    case AssignCache::NameTarget: {
        if (isCompound) {
            storeCompoundName(node, *cache.variable, value);
            // The value's own shortcut is in place now: later runs may take the statement whole.
            if (node.runtimeShortcut == CompoundNameShortcut && controlSignal == ControlSignal::None)
                IntTreeCompiler::compileCompoundName(node, cache);
            break;
        }
        // The value's own shortcut is in place now: later runs may take the statement whole.
        if (node.runtimeShortcut == NameAssignShortcut && controlSignal == ControlSignal::None)
            IntTreeCompiler::compileNameStore(node, cache);
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
        if (Value* slot = resolve(*cache.variable)) *slot = value;
        break;
    }
    case AssignCache::FieldTarget: {
        // `x.f = value` and `x.f op= value` with `x` a name: stored at once when it fits (reading
        // `x` again on the general path does nothing the first read did not).
        Expression* receiver = cache.member->object.get();
        bool evaluatedFirst = fastPaths && controlSignal == ControlSignal::None;
        if (evaluatedFirst && receiver->runtimeShortcut == VariableShortcut) {
            evaluatedFirst = false;
            if (Value* held = resolve(*static_cast<VariableCache*>(receiver->runtimeCache.get()));
                held && storeFieldIfFits(node, cache, *held, value)) {
                if (cache.namesFieldStore) [[unlikely]] compileFieldStore(node, cache, *receiver);
                return;
            }
        }
        return storeField(node, cache, value, evaluatedFirst);
    }
    case AssignCache::IndexTarget: {
        tempRoots.push_back(value);
        Value object = evaluate(cache.index->object);
        tempRoots.push_back(object);
        Value index = evaluate(cache.index->index);
        auto* array = object.as<ArrayObject>();
        if (isCompound) {
            storeCompoundElement(node, *cache.index, array, index, value);
        } else if (!array || index.tag != ValueType::Int) {
            break;
        } else if (index.integer >= 0 && uint64_t(index.integer) < array->elements.size()) {
            if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
            if (!fitsAsIs(value, array->elementCheck)) [[unlikely]] value = admitElement(*array, value, node.value ? node.value->location : node.location);
            array->elements[size_t(index.integer)] = value;
        } else {
            outOfBoundsStore(*cache.index, index.integer, array->elements.size());
        }
        // Later runs of `x[i] = value` and `x[i] op= value` take the short path in runStatements.
        if (node.runtimeShortcut == NoShortcut && fastPaths && controlSignal == ControlSignal::None &&
            (cache.index->object->runtimeShortcut == VariableShortcut ||
             (cache.index->object->runtimeShortcut == ElementShortcut &&
              !static_cast<const ElementCache*>(cache.index->object->runtimeCache.get())->mayAllocate)) &&
            readsWithoutAllocating(cache.index->index.get())) {
            IntTreeCompiler::compile(node, cache);
            node.runtimeShortcut = CompiledStoreShortcut;
        }
        break;
    }
    case AssignCache::Other: break;
    }
    truncateRoots(mark);
}

void Interpreter::storeCompoundName(AssignStmt& node, VariableCache& variable, Value value) {
    size_t mark = tempRoots.size();
    Value* slot = resolve(variable);
    if (value.isHeap()) tempRoots.push_back(value);
    value = compound(node.op, slot ? *slot : Value(), value, node.location);
    slot = resolve(variable); // the compound may have allocated
    if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
    if (slot) *slot = value;
    truncateRoots(mark);
}

void Interpreter::compoundAssignName(AssignStmt& node) {
    VariableCache& variable = *static_cast<AssignCache*>(node.runtimeCache.get())->variable;
    Value value = evaluate(node.value);
    if (controlSignal == ControlSignal::Throw) [[unlikely]] return;
    Value result;
    Value* slot = resolve(variable);
    // Two strings are told apart first: numbers take two more tag tests, appends no call.
    if (node.op == TokenType::PlusAssign && slot && appendInPlace(node, slot, value)) return;
    if (slot && compoundNumbers(node.op, *slot, value, result) && fitsAsIs(result, node.valueCheck)) [[likely]] {
        *slot = result;
        return;
    }
    compoundStore(node, variable, value);
}

void Interpreter::compoundStore(AssignStmt& node, VariableCache& variable, Value value) {
    Value* slot = resolve(variable);
    if (node.op == TokenType::PlusAssign && slot && slot->tag == ValueType::String && slot->object) {
        // What compound gives for a string and anything, without its tests: the text joined in
        // the left one's growing buffer where it can be.
        size_t mark = tempRoots.size();
        if (value.isHeap()) tempRoots.push_back(value);
        Value joined = concatenate(*slot, value);
        truncateRoots(mark);
        if (!fitsAsIs(joined, node.valueCheck)) [[unlikely]] joined = admitAssigned(joined, node);
        if ((slot = resolve(variable))) *slot = joined;
        return;
    }
    storeCompoundName(node, variable, value);
}

void Interpreter::storeCompoundElement(AssignStmt& node, IndexExpr& target, ArrayObject* array, Value index, Value value) {
    if (!array || index.tag != ValueType::Int) return;
    if (index.integer < 0 || uint64_t(index.integer) >= array->elements.size())
        return outOfBoundsStore(target, index.integer, array->elements.size());
    size_t mark = tempRoots.size();
    tempRoots.push_back(Value(array));
    tempRoots.push_back(value);
    value = compound(node.op, array->elements[size_t(index.integer)], value, node.location);
    tempRoots.push_back(value);
    if (uint64_t(index.integer) < array->elements.size()) {
        if (!fitsAsIs(value, node.valueCheck)) [[unlikely]] value = admitAssigned(value, node);
        if (!fitsAsIs(value, array->elementCheck)) [[unlikely]]
            value = admitElement(*array, value, node.value ? node.value->location : node.location);
        array->elements[size_t(index.integer)] = value;
    }
    truncateRoots(mark);
}

void Interpreter::outOfBoundsStore(const IndexExpr& target, int64_t index, size_t size) {
    runtimeError("E0027",
                 "index out of bounds: cannot assign to index " + std::to_string(index) + " in list of size " +
                     std::to_string(size),
                 target.location);
}

} // namespace vesk
