// Class declarations, `new`, and method calls.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/interpreter/ReturnPlanner.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/interpreter/ClassDef.h"
#include "runtime/interpreter/FieldVariableUse.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <bit>
#include <new>
#include <span>
#include <utility>

namespace vesk {

// Shared by one method call and the sibling-method natives it made; `active` until the call ends.
struct MethodCallState {
    Environment* scope = nullptr;
    bool active = true;
};

// Binds the class's other methods in a method call's scope on first lookup, so a call allocates
// a sibling-method native only for the methods its body actually names.
class MethodInvocation final : public LazyBindings {
public:
    MethodInvocation(Interpreter& interpreter, ClassInstanceObject* instance, const ClassDef* cls, Environment* scope)
        : interpreter(interpreter), instance(instance), cls(cls), scope(scope) {}

    Value* bind(Environment& target, Name name) override {
        if (!cls || &target != scope) return nullptr;
        int index = cls->findMethod(name);
        if (index < 0) return nullptr;
        return define(name, size_t(index));
    }

    bool binds(const Environment& target, Name name) const override {
        return cls && &target == scope && cls->findMethod(name) >= 0;
    }

    Value* define(Name name, size_t index) {
        bindsMethodNames = true;
        if (!state) {
            state = std::make_shared<MethodCallState>();
            state->scope = scope;
        }
        Value native = interpreter.siblingMethod(instance, cls->methods[index], state);
        scope->define(name, native);
        return scope->findLocal(name);
    }

    ClassInstanceObject* receiver() const { return instance; }
    const ClassDef* owner() const { return cls; }
    // Whether the scope may bind a method's name by now. Its fields, `this` and parameters, laid
    // out or hidden by a method, and what the body defines bind none a sibling call is made by
    // (the resolver gives such a call no sibling address), so only a native bound here or a
    // field the instance gained and the scope took as a variable can.
    bool mayBindMethodNames() const { return bindsMethodNames; }
    void noteFieldsTaken() { bindsMethodNames = true; }

    // A scope that outlives the call (a closure kept it) gets every method bound for good;
    // inline, as most calls end with a scope nothing kept.
    [[gnu::always_inline]] void finish() {
        if (cls && scope->captured) [[unlikely]]
            bindEveryMethod();
        scope->lazy = nullptr;
        if (state) state->active = false;
    }

private:
    [[gnu::noinline]] void bindEveryMethod() {
        for (size_t i = 0; i < cls->methodNames.size(); ++i)
            if (cls->findMethod(cls->methodNames[i]) == int(i) && !scope->findLocal(cls->methodNames[i]))
                define(cls->methodNames[i], i);
    }

    Interpreter& interpreter;
    ClassInstanceObject* instance;
    const ClassDef* cls;
    Environment* scope;
    std::shared_ptr<MethodCallState> state;
    bool bindsMethodNames = false;
};

void Interpreter::visit(ClassDeclStmt& node) {
    auto def = std::make_shared<ClassDef>();
    def->name = Name(node.name);
    def->constructionName = Name("new " + node.name);
    def->fields = node.fields;
    def->methods = node.methods;
    for (const auto& field : node.fields) {
        def->fieldNames.push_back(Name(field ? field->name : std::string()));
        if (!field) continue;
        for (const auto& made : def->fieldInits)
            if (made.first == def->fieldNames.back()) def->distinctFields = false;
        def->fieldInits.emplace_back(def->fieldNames.back(), field.get());
    }
    for (const auto& method : node.methods) {
        def->methodNames.push_back(Name(method ? method->name : std::string()));
        def->methodBits |= def->methodNames.back().bits();
    }
    auto& slot = classes[def->name];
    if (slot) retiredClasses.push_back(std::move(slot));
    slot = std::move(def);
    ++classGeneration;
}

namespace {

// The class a `new` found last, for the interpreter `run` while its class generation stays.
struct NewCache : NameCache {
    using NameCache::NameCache;
    uint64_t run = 0;
    uint64_t generation = ~uint64_t(0);
    const ClassDef* def = nullptr;
};

} // namespace

void Interpreter::visit(NewExpr& node) {
    auto& cache = static_cast<NewCache&>(
        nodeCache<NameCache>(node, [&] { return std::make_unique<NewCache>(Name(node.className)); }));
    if (cache.generation != classGeneration || cache.run != runId) [[unlikely]] {
        auto found = classes.find(cache.name);
        cache.def = found == classes.end() ? nullptr : found->second.get();
        cache.run = runId;
        cache.generation = classGeneration;
    }
    const ClassDef* def = cache.def; // replaced definitions stay alive
    if (!def) {
        lastValue = Value(makeInstance(cache.name));
        return;
    }
    // Room inside the instance for exactly the declared fields, and for a stack once one was thrown.
    ClassInstanceObject* instance =
        collector.allocateInstance(cache.name, std::max<size_t>(def->fields.size() + def->thrown, 1));
    if (def->constantFields == ClassDef::ConstantFields::Yes && fastPaths) [[likely]] {
        // Nothing to evaluate: the fields are copied in as the first `new` made them.
        instance->fields.fillFresh(def->constantEntries.data(), def->constantEntries.size(), def->constantBits);
        lastValue = Value(instance);
        return;
    }
    // The initializers may make instances in turn (a field holding a `new` of its own class):
    // they run in a frame of their own, so construction counts against the call depth and the
    // native stack as a call does.
    char marker;
    if (&marker < stackLimit || !callStack.pushWithin(maxCallDepth, def->constructionName, sourcePath,
                                                       uint32_t(node.location.line), uint32_t(node.location.column),
                                                       currentEnv)) [[unlikely]] {
        refuseCall(node.location);
        lastValue = Value();
        return;
    }
    size_t mark = tempRoots.size();
    tempRoots.push_back(Value(instance));
    instance->fields.reserve(def->fields.size());
    try {
        for (const auto& [name, field] : def->fieldInits) {
            Value value =
                field->initializer && controlSignal == ControlSignal::None ? evaluate(field->initializer) : Value();
            if (!fitsAsIs(value, field->valueCheck)) [[unlikely]]
                value = admit(value, field->valueCheck, field->initializer->location, "field", field->name);
            if (def->distinctFields) instance->fields.append(name, value);
            else instance->setField(name, value);
        }
    } catch (...) {
        popFrame();
        truncateRoots(mark);
        throw;
    }
    popFrame();
    truncateRoots(mark);
    lastValue = Value(instance);
    if (def->constantFields == ClassDef::ConstantFields::Unknown && fastPaths) [[unlikely]]
        noteConstantFields(*def);
}

// After a class's first `new` has run its field initializers: whether every one is absent or a
// constant (a literal number, bool or null, or one negated) that its field takes as it is, so
// later `new`s copy the fields in whole. Strings, arrays and anything else are evaluated anew.
void Interpreter::noteConstantFields(const ClassDef& def) {
    def.constantFields = ClassDef::ConstantFields::No;
    if (!def.distinctFields || def.fieldInits.size() > FieldMap::FRESH_FILL_LIMIT || def.fieldInits.empty()) return;
    std::vector<FieldMap::Entry> entries;
    uint64_t bits = 0;
    for (const auto& [name, field] : def.fieldInits) {
        Value value;
        if (Expression* initializer = field->initializer.get()) {
            if (initializer->runtimeShortcut != ConstantShortcut) return;
            value = static_cast<const ConstantCache*>(initializer->runtimeCache.get())->value;
            if (value.isHeap() || !fitsAsIs(value, field->valueCheck)) return;
        }
        entries.emplace_back(name, value);
        bits |= name.bits();
    }
    def.constantEntries = std::move(entries);
    def.constantBits = bits;
    def.constantFields = ClassDef::ConstantFields::Yes;
}

const ClassDef* Interpreter::classOf(ClassInstanceObject* instance) {
    if (instance->className == lastClassName && lastClassGeneration == classGeneration) return lastClass;
    auto found = classes.find(instance->className);
    lastClassName = instance->className;
    lastClassGeneration = classGeneration;
    lastClass = found == classes.end() ? nullptr : found->second.get();
    return lastClass;
}

namespace {

// How many of the instance's first fields `scope`, the scope of a method call on it, holds in
// its first slots in the same order: all it had at the call's start when `this` still sits
// right after them (bindings never move; fields only grow at the end), else none.
[[gnu::always_inline]] inline size_t fieldsInSlots(const ClassInstanceObject* instance, const Environment* scope) {
    size_t laid = scope->selfSlot;
    bool fits = laid < scope->count && scope->slots[laid].name == CommonNames::get().self &&
                laid <= instance->fields.held().size();
    return fits ? laid : 0;
}

// Before a sibling method called by name runs: the calling method's own field variables go to
// the instance. Only its own: a field it added has none, and a global of that name must not be
// copied in.
// The fields past those in slots are looked for by name, out of line.
[[gnu::noinline]] void storeNamedFieldVariables(std::span<FieldMap::Entry> fields, size_t from, Environment* scope) {
    for (size_t i = from; i < fields.size(); ++i)
        if (Value* variable = scope->findLocal(fields[i].first)) fields[i].second = *variable;
}
[[gnu::always_inline]] inline void storeFieldVariables(ClassInstanceObject* instance, Environment* scope) {
    std::span<FieldMap::Entry> fields = instance->fields.held(); // settled when the caller began
    size_t laid = fieldsInSlots(instance, scope);
    for (size_t i = 0; i < laid; ++i) fields[i].second = scope->slots[i].value;
    if (laid != fields.size()) [[unlikely]] storeNamedFieldVariables(fields, laid, scope);
}

// After it: the calling method's variables take every field as the callee left it (the caller
// keeps `result` reachable).
[[gnu::noinline]] void loadNamedFieldVariables(std::span<FieldMap::Entry> fields, size_t from, Environment* scope) {
    if (scope->lazy) static_cast<MethodInvocation*>(scope->lazy)->noteFieldsTaken(); // a field may share a method's name
    for (size_t i = from; i < fields.size(); ++i) scope->define(fields[i].first, fields[i].second);
}
// A sibling called by name has left every field variable as the instance now holds it: the
// calling method's end compares its variables with that, so an assignment after the call is
// written back even when it restores a value the method started with. Such a method keeps its
// entry values linked (scopes in use are distinct, so its own is found by its scope).
[[gnu::noinline]] void takeEntryValues(const EntrySnapshot* entry, const Environment* scope,
                                       std::span<const FieldMap::Entry> fields) {
    for (; entry; entry = entry->outer)
        if (entry->scope == scope) {
            auto* values = const_cast<Value*>(entry->values); // the call's own snapshot storage
            size_t n = std::min(entry->count, fields.size());
            for (size_t i = 0; i < n; ++i) values[i] = fields[i].second;
            return;
        }
}
[[gnu::always_inline]] inline void loadFieldVariables(ClassInstanceObject* instance, Environment* scope,
                                                      const EntrySnapshot* entries) {
    std::span<FieldMap::Entry> fields = instance->fields.held();
    size_t laid = fieldsInSlots(instance, scope);
    for (size_t i = 0; i < laid; ++i) scope->slots[i].value = fields[i].second;
    if (laid != fields.size()) [[unlikely]] loadNamedFieldVariables(fields, laid, scope);
    takeEntryValues(entries, scope, fields);
}

} // namespace

Value Interpreter::siblingMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                 const std::shared_ptr<MethodCallState>& call) {
    Value sibling = makeNative(
        Name(method->name),
        [this, instance, method, call](const std::vector<Value>& args) {
            if (!call->active) return invokeMethod(instance, method, args);
            storeFieldVariables(instance, call->scope);
            Value result = invokeMethod(instance, method, args);
            if (call->active) {
                TempRoots roots(*this);
                roots.push(result);
                loadFieldVariables(instance, call->scope, entrySnapshots);
            }
            return result;
        },
        Value(instance));
    static_cast<NativeFunctionObject*>(sibling.object)->scriptArity = int32_t(method->parameters.size());
    return sibling;
}

// Room for one T, made only when needed and destroyed with the holder: unlike std::optional,
// nothing is written on the way in but the flag.
template <typename T> class InPlace {
public:
    InPlace() {}
    ~InPlace() {
        if (made) held.~T();
    }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;
    template <typename... Args> void emplace(Args&&... args) {
        new (&held) T(std::forward<Args>(args)...);
        made = true;
    }
    explicit operator bool() const { return made; }
    T* operator->() { return &held; }
    T& operator*() { return held; }

private:
    union {
        T held;
    };
    bool made = false;
};

// Field values at the start of a call, compared at the write-back; inline for the usual few.
class FieldSnapshots {
public:
    explicit FieldSnapshots(size_t count) : values(storage.inlineValues) {
        if (count > INLINE) [[unlikely]] {
            spilled = std::make_unique<Value[]>(count);
            values = spilled.get();
        }
    }
    Value& operator[](size_t i) { return values[i]; }
    Value* data() { return values; }

private:
    static constexpr size_t INLINE = Environment::SLOT_COUNT;
    union Storage {
        Storage() {} // every value used is written first
        Value inlineValues[INLINE];
    } storage;
    Value* values;
    std::unique_ptr<Value[]> spilled;
};

namespace {

// Whether a field variable still holds what the call started with. A number is unchanged only
// with the same kind and bits: 1 set to 1.0, or 0.0 negated, is a change to write back. A string
// or object is unchanged while it equals the start value.
[[gnu::always_inline]] inline bool sameValue(const Value& before, const Value& now) {
    if (before.tag == now.tag && before.bits() == now.bits()) return true;
    return before.isHeap() && now.isHeap() && before == now;
}

// The field variables of a laid-out scope in `stores` (bit i for field i) that changed since
// `before`, written to their fields.
[[gnu::always_inline]] inline void writeBackStored(FieldMap::Entry* fields, const Value* before,
                                                  const Environment::Slot* slots, uint64_t stores) {
    for (; stores; stores &= stores - 1) {
        size_t i = size_t(std::countr_zero(stores));
        if (!sameValue(before[i], slots[i].value)) fields[i].second = slots[i].value;
    }
}

// Remembers the scope a call laid out when its names were all distinct (`this` and the
// parameters rebound nothing, nothing went to the map) and no method name hid one of them.
void rememberLayout(MethodCache& cache, const ClassDef* cls, const FunctionDeclStmt& declaration,
                    const ClassInstanceObject& instance, const Environment& scope, size_t parameterCount,
                    bool methodHidesName) {
    size_t fieldCount = instance.fields.size();
    cache.hasLayout = fastPathsEnabled() && !methodHidesName && scope.count == fieldCount + 1 + parameterCount &&
                      scope.count <= Environment::SLOT_COUNT;
    if (!cache.hasLayout) return;
    cache.layoutClass = cls;
    cache.layoutFields.clear();
    for (const auto& field : instance.fields) cache.layoutFields.push_back(field.first);
    cache.layoutFieldCount = fieldCount;
    cache.layoutBits = scope.nameBits;
    static const std::vector<Name> noMethods;
    FieldVariableUse use = fieldVariableUse(declaration, cache.layoutFields, cls ? cls->methodNames : noMethods);
    cache.layoutStores = use.storedFields & ((uint64_t(1) << fieldCount) - 1); // fewer than SLOT_COUNT fields
    cache.layoutNamesMethods = use.namesMethods;
}

[[gnu::noinline]] MethodCache& methodCacheOf(const FunctionDeclStmt& declaration) {
    return static_cast<MethodCache&>(nodeCache<FunctionCache>(declaration, [&] {
        auto made = std::make_unique<MethodCache>();
        made->name = Name(declaration.name);
        auto names = std::make_shared<std::vector<Name>>();
        for (const Parameter& p : declaration.parameters) names->push_back(Name(p.name));
        made->parameterNames = names->data();
        made->parameterCount = names->size();
        made->parameters = std::move(names);
        made->parameterChecks = parameterChecksOf(declaration.parameters);
        return made;
    }));
}

// The instance's fields copied into the first slots of `scope` when they are the ones
// `cache`'s layout names, in order, with `this` after them and (`snapshot`) their values kept in
// `before`; false when a name differs (the slots written on the way are the caller's to drop).
// `heapFields` tells whether any value kept is a string or object. A body that keeps its field
// variables as they are needs no snapshot: nothing is compared at its end.
[[gnu::always_inline]] inline bool layFields(ClassInstanceObject& instance, const MethodCache& cache,
                                             Environment& scope, Value* before, bool& heapFields,
                                             bool snapshot = true) {
    const Name* expected = cache.layoutFields.data();
    Environment::Slot* slot = scope.slots;
    static_assert(uint64_t(ValueType::Object) == (uint64_t(ValueType::String) | 1) &&
                  uint64_t(ValueType::Float) < uint64_t(ValueType::String));
    uint64_t tags = 0; // a string's or object's has the bit of String set, no other kind's
    for (const auto& field : instance.fields.held()) { // settled before the call
        if (field.first != *expected++) [[unlikely]]
            return false;
        slot->name = field.first;
        slot->value = field.second;
        if (snapshot) {
            *before++ = field.second;
            tags |= uint64_t(field.second.tag);
        }
        ++slot;
    }
    slot->name = cache.self;
    slot->value = Value(&instance);
    scope.nameBits = cache.layoutBits;
    heapFields = (tags & uint64_t(ValueType::String)) != 0;
    return true;
}

} // namespace

[[gnu::always_inline]] inline const ClassDef* Interpreter::knownClassOf(ClassInstanceObject* instance) {
    if (instance->className == lastClassName && lastClassGeneration == classGeneration) [[likely]] return lastClass;
    return classOf(instance);
}

[[gnu::always_inline]] inline Value Interpreter::runMethod(ClassInstanceObject* instance, const ClassDef* cls,
                                                           FunctionDeclStmt& declaration, ValueSpan args,
                                                           const CallExpr* site, Name boundName) {
    size_t count = args.size();
    // An error lent a class's methods makes its own before its fields are copied below.
    instance->fields.settle();
    // Called at a call site, the call enters the bound method's frame there and the method's own
    // frame together, once the call is admitted with both.
    if (site) {
        if (!methodCallAdmitted(declaration, boundName, *site)) [[unlikely]]
            return Value();
    } else if (!enterCall(declaration.location)) [[unlikely]] {
        return Value();
    }
    RuntimeNodeCache* known = declaration.runtimeCache.get();
    auto& cache = static_cast<MethodCache&>(known ? *known : methodCacheOf(declaration));
    const std::vector<Name>& parameters = *cache.parameters;

    // The scope: the instance's fields in their order (field i in slot i while the scope keeps
    // its names in slots), `this`, then the parameters, a later name rebinding an earlier one.
    // It is filled before anything is pushed on the temporary roots, where `args` may point;
    // nothing here can collect before the scope is rooted (general path) or made current.
    Environment* scope = acquireEnvironment(globalEnv);
    size_t fieldCount = instance->fields.size();
    FieldSnapshots before(fieldCount);
    bool heapFields = false;
    bool laidOut = cache.hasLayout && cache.layoutClass == cls && cache.layoutFieldCount == fieldCount &&
                   layFields(*instance, cache, *scope, before.data(), heapFields);
    if (laidOut) [[likely]] {
        Environment::Slot* slot = scope->slots + fieldCount + 1;
        for (size_t i = 0; i < cache.parameterCount; ++i, ++slot) {
            slot->name = cache.parameterNames[i];
            slot->value = i < count ? args[i] : Value();
        }
        scope->count = uint8_t(fieldCount + 1 + cache.parameterCount);
    } else {
        scope->count = 0;
        scope->nameBits = 0;
        for (const auto& field : instance->fields) scope->defineNew(field.first, field.second); // names are distinct
        scope->define(CommonNames::get().self, Value(instance));
        for (size_t i = 0; i < parameters.size(); ++i) scope->define(parameters[i], i < count ? args[i] : Value());
        size_t index = 0;
        for (const auto& field : instance->fields) {
            before[index++] = field.second;
            heapFields |= field.second.isHeap();
        }
    }
    const std::vector<ValueCheck>* checks = cache.parameterChecks.get();
    if (site && site->argumentsProvenFor == declaration.body.get()) checks = nullptr; // the checker proved them
    if (checks) {
        bool fit = true;
        for (size_t i = 0; i < checks->size() && i < count; ++i) fit &= passesAgain(args[i], (*checks)[i]);
        if (!fit) [[unlikely]]
            admitArguments(*checks, parameters, *scope, site ? site->location : declaration.location);
    }
    return runInMethodScope(instance, cls, declaration, cache, scope, laidOut, fieldCount, before.data(), heapFields,
                            site, boundName);
}

// Whether a call of `declaration` at `site` may enter its two frames; refused (the run halted)
// when the native stack or the call depth is used up, or the run halted already.
[[gnu::always_inline]] inline bool Interpreter::methodCallAdmitted(const FunctionDeclStmt& declaration, Name boundName,
                                                                   const CallExpr& site) {
    char marker;
    if (&marker < stackLimit || callStack.size() + 1 >= maxCallDepth || controlSignal == ControlSignal::Halt)
        [[unlikely]] {
        pushFrame(boundName, site.location); // the depth reported counts the call site's frame
        refuseCall(declaration.location);
        popFrame();
        return false;
    }
    return true;
}

// The body of a method run in its scope, laid out from the instance with `before` holding the
// fields' values as the call began; then the changed field variables written back.
[[gnu::always_inline]] inline Value Interpreter::runInMethodScope(ClassInstanceObject* instance, const ClassDef* cls,
                                                                  FunctionDeclStmt& declaration, MethodCache& cache,
                                                                  Environment* scope, bool laidOut, size_t fieldCount,
                                                                  const Value* before, bool heapFields,
                                                                  const CallExpr* site, Name boundName) {
    // Nothing allocates from the collector on the laid-out path before the scope becomes the
    // current one (which keeps it reachable); the general path binds hidden methods first.
    size_t mark = tempRoots.size();
    scope->methodScope = true;
    scope->selfSlot = uint8_t(fieldCount < Environment::SLOT_COUNT ? fieldCount : 0); // where `this` mostly is
    if (!site) tempRoots.push_back(Value(instance)); // a call site keeps the instance rooted for the whole call
    Value scopeValue;
    scopeValue.tag = ValueType::Object;
    scopeValue.object = scope;
    if (!laidOut) [[unlikely]] tempRoots.push_back(scopeValue);
    // A laid-out call compares only the fields its body may store into; one whose body keeps
    // its field variables as they are writes nothing back and compares nothing.
    uint64_t stores = laidOut ? cache.layoutStores : ~uint64_t(0);
    bool writesBack = stores != 0;
    if (site) callStack.pushPair(boundName, site->location, cache.name, declaration.location, sourcePath, currentEnv);
    else pushFrame(cache.name, declaration.location, currentEnv);

    // Sibling methods are bound on demand, unless the laid-out body never names one.
    const ClassDef* siblings = laidOut && !cache.layoutNamesMethods ? nullptr : cls;
    InPlace<MethodInvocation> lazy;
    // The entry values stay reachable through the chain of snapshots until the write-back has
    // compared them: one link, however many of them are strings or objects. Unlinked on every
    // way out below. A call that may call a sibling by name keeps them linked too: the
    // sibling's return replaces them with whatever the fields then hold.
    bool keepsEntry = heapFields && writesBack;
    if (siblings) {
        lazy.emplace(*this, instance, siblings, scope);
        keepsEntry |= writesBack;
        if (!laidOut) {
            // A method name hides a field or parameter of the same name.
            bool hidden = false;
            for (size_t i = 0; i < cls->methodNames.size(); ++i)
                if (scope->findLocal(cls->methodNames[i]) && cls->findMethod(cls->methodNames[i]) == int(i)) {
                    lazy->define(cls->methodNames[i], i);
                    hidden = true;
                }
            rememberLayout(cache, cls, declaration, *instance, *scope, cache.parameterCount, hidden);
        }
        scope->lazy = &*lazy;
        scope->nameBits |= siblings->methodBits; // what the lazy bindings may add
    } else if (!laidOut) {
        rememberLayout(cache, cls, declaration, *instance, *scope, cache.parameterCount, false);
    }
    size_t frames = callStack.size() - (site ? 2 : 1);
    EntrySnapshot entry;
    if (keepsEntry) [[unlikely]] {
        entry.values = before;
        entry.count = fieldCount;
        entry.scope = scope;
        entry.outer = entrySnapshots;
        entrySnapshots = &entry;
    }
    CallerState caller = enterScope(scope);
    BlockStmt* body = declaration.body.get();
    Value result;
    bool planned = false; // the body has a ReturnPlan, or none will be looked for
    try {
        if (body) {
            if (body->runtimeShortcut == ReturnPlanShortcut) {
                // Guards and a last return: the value is the result, no signal raised and cleared.
                result = runReturnPlan(*static_cast<const ReturnPlan*>(body->runtimeCache.get()));
                planned = true;
            } else {
                runBody(*body);
                if (controlSignal == ControlSignal::Return) result = returnValue;
                planned = body->runtimeShortcut == NoReturnPlanShortcut;
            }
        }
    } catch (const VeskException& exception) {
        // As in a function call: a script exception goes on as the signal again.
        ControlSignal callerSignal = caller.signal;
        if (keepsEntry) entrySnapshots = entry.outer;
        unwindMethod(caller, lazy ? &*lazy : nullptr, scope, frames, mark);
        if (callerSignal != ControlSignal::None || controlSignal == ControlSignal::Halt) throw;
        raiseThrow(exception);
        return Value();
    } catch (...) {
        if (keepsEntry) entrySnapshots = entry.outer;
        unwindMethod(caller, lazy ? &*lazy : nullptr, scope, frames, mark);
        throw;
    }
    if (controlSignal == ControlSignal::Throw) [[unlikely]] {
        ControlSignal callerSignal = caller.signal;
        if (keepsEntry) entrySnapshots = entry.outer;
        unwindMethod(caller, lazy ? &*lazy : nullptr, scope, frames, mark);
        thrownOver = ControlSignal::None;
        if (callerSignal != ControlSignal::None) throwPendingException(); // the caller's signal stays
        controlSignal = ControlSignal::Throw;
        return Value();
    }
    if (controlSignal == ControlSignal::Halt) [[unlikely]] result = Value();
    if (!site) popFrame();
    leaveScope(caller);

    // Write back the field variables this call changed. Only this call's own scope is looked
    // at: a field added during the call has no variable here, and must not pick up an outer
    // binding of the same name. Fields only ever grow at the end, so field i is still the one
    // snapshot i was taken of; in a laid-out scope it is still slot i's variable.
    std::span<FieldMap::Entry> held = instance->fields.held(); // settled when the call began
    auto* field = held.data();
    if (!writesBack) {
        field += fieldCount;
    } else if (laidOut) [[likely]] {
        writeBackStored(field, before, scope->slots, stores);
        field += fieldCount;
    } else {
        bool inSlots = scope->count <= Environment::SLOT_COUNT;
        for (size_t i = 0; i < fieldCount; ++i, ++field) {
            Value* variable = inSlots && i < scope->count && scope->slots[i].name == field->first
                                  ? &scope->slots[i].value
                                  : scope->findLocal(field->first);
            if (variable && !sameValue(before[i], *variable)) field->second = *variable;
        }
    }
    if (held.size() != fieldCount) [[unlikely]]
        for (; field != held.data() + held.size(); ++field) // fields the call added
            if (Value* variable = scope->findLocal(field->first)) field->second = *variable;
    if (keepsEntry) [[unlikely]] entrySnapshots = entry.outer;

    if (scope->captured) [[unlikely]] {
        // Binding the remaining methods allocates, and the scope is no longer the current one.
        tempRoots.push_back(scopeValue);
        tempRoots.push_back(result);
        if (lazy) lazy->finish();
    } else {
        if (lazy) lazy->finish();
        releaseEnvironment(scope);
    }
    if (site) callStack.truncate(frames);
    if (tempRoots.size() != mark) truncateRoots(mark);
    if (!planned && body) [[unlikely]] {
        if (fastPaths) considerReturnPlan(*body);
        else body->runtimeShortcut = NoReturnPlanShortcut;
    }
    return result;
}

// Left by an exception: no field is written back. A captured scope gets its remaining methods
// bound, which allocates: it is no longer the current one, so it stays rooted until then (the
// thrown value roots itself, or is a root of the evaluation state).
[[gnu::noinline]] void Interpreter::unwindMethod(const CallerState& caller, MethodInvocation* lazy,
                                                 Environment* scope, size_t frames, size_t mark) {
    callStack.truncate(frames);
    leaveScope(caller);
    Value scopeValue;
    scopeValue.tag = ValueType::Object;
    scopeValue.object = scope;
    tempRoots.push_back(scopeValue);
    if (lazy) lazy->finish();
    releaseEnvironment(scope);
    truncateRoots(mark);
}

Value Interpreter::invokeMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                ValueSpan args, bool synchronously) {
    if (method->isAsync && !synchronously) [[unlikely]] return callAsyncMethod(instance, method, args.toVector());
    Value result = runMethod(instance, knownClassOf(instance), *method, args, nullptr, Name());
    raisePendingThrow(); // native callers see a script exception in the native form
    return result;
}

MemberCache::MethodEntry& Interpreter::addMethodEntry(MemberCache& member, ClassInstanceObject* instance) {
    uint8_t at = member.methodCount;
    if (at < MemberCache::METHOD_ENTRIES) {
        ++member.methodCount;
    } else {
        at = member.nextReplaced;
        member.nextReplaced = uint8_t((at + 1) % MemberCache::METHOD_ENTRIES);
    }
    MemberCache::MethodEntry& entry = member.methods[at];
    entry.owner = instance->className;
    entry.cls = classOf(instance);
    entry.index = entry.cls ? entry.cls->findMethod(member.member) : -1;
    return entry;
}

// A method call whose scope is laid out name by name, or an async method's.
[[gnu::noinline]] bool Interpreter::callMethodGenerally(CallExpr& node, MemberCache& member,
                                                        ClassInstanceObject* instance, const ClassDef* def,
                                                        const std::shared_ptr<FunctionDeclStmt>& method) {
    uint64_t generation = classGeneration;
    size_t mark = tempRoots.size();
    size_t frames = callStack.size();
    tempRoots.push_back(Value(instance)); // keeps the instance reachable for the whole call
    for (const auto& argument : node.arguments) tempRoots.push_back(evaluate(argument));
    size_t count = tempRoots.size() - mark - 1;
    if (controlSignal != ControlSignal::None) [[unlikely]] { // an argument stopped the run or threw: no call
        truncateRoots(mark);
        lastValue = Value();
        return true;
    }
    if (count != method->parameters.size()) [[unlikely]] {
        truncateRoots(mark);
        refuseArgumentCount(Name(method->name), method->parameters.size(), count, node.location);
        lastValue = Value();
        return true;
    }
    ValueSpan args = tempRoots.view(mark + 1);
    // The bound method's own frame, at the call; the method adds the declaration's.
    Value result;
    try {
        if (method->isAsync) [[unlikely]] {
            pushFrame(member.member, node.location);
            result = callAsyncMethod(instance, method, args.toVector());
            popFrame();
        } else { // the arguments may have declared a class again
            result = runMethod(instance, generation == classGeneration ? def : knownClassOf(instance), *method, args,
                               &node, member.member);
        }
    } catch (...) {
        callStack.truncate(frames);
        truncateRoots(mark);
        throw;
    }
    truncateRoots(mark);
    lastValue = result;
    return true;
}

// A call of a method whose scope layout is known for the instance's class: the arguments are
// evaluated straight into their parameters' slots of a new scope, which the evaluation state's
// filling pair keeps reachable with the instance meanwhile, as a direct function call does (an
// outer pair waits on the temporary roots). The slots of the fields and `this` before them hold
// null until the fields are copied in afterwards: an argument may change a field. The bound
// method is the one named at the call, so its frame takes the method's name.
// Called by bare name from the method whose scope is `caller` (SIBLING), the call stores that
// method's field variables into the instance once the arguments are in, as the sibling-method
// native does; false then when an argument stopped the run first and nothing was stored.
template <bool SIBLING, bool PLACED>
[[gnu::noinline]] bool Interpreter::callLaidOut(CallExpr& node, ClassInstanceObject* instance,
                                                FunctionDeclStmt& declaration, MethodCache& cache,
                                                Environment* caller) {
    size_t fieldCount = cache.layoutFieldCount;
    size_t n = cache.parameterCount;
    uint64_t generation = classGeneration;
    size_t mark = tempRoots.size();
    Environment* scope;
    size_t i = 0;
    Value instanceValue;
    instanceValue.tag = ValueType::Object;
    instanceValue.object = instance;
    if constexpr (PLACED) {
        // Names read where they lie and constants: they stay reachable there, and reading them
        // runs nothing and allocates nothing. The scope binds nothing until the fields are in.
        tempRoots.push_back(instanceValue);
        scope = acquireEnvironment(globalEnv); // empty: a pooled scope was reset
        if (!argumentsInPlace(node, scope->slots + fieldCount + 1, cache.parameterNames, n)) [[unlikely]] {
            // A name not where its address says: the arguments are evaluated after all (reading
            // the ones read already again changes nothing).
            releaseEnvironment(scope);
            tempRoots.pop_back();
            return callLaidOut<SIBLING, false>(node, instance, declaration, cache, caller);
        }
        i = n;
    } else {
        FillingPairAside aside(*this);
        fillingCallee = instance;
        scope = acquireEnvironment(globalEnv); // empty: a pooled scope was reset
        fillingScope = scope;
        Environment::Slot* slots = scope->slots;
        for (size_t k = 0; k <= fieldCount; ++k) slots[k].value.tag = ValueType::Null; // nothing to mark
        scope->count = uint8_t(fieldCount + 1);
        Environment::Slot* parameter = slots + fieldCount + 1;
        for (const auto& argument : node.arguments) {
            Value value = evaluate(argument); // extra arguments are evaluated and dropped
            if (i < n) {
                parameter->name = cache.parameterNames[i];
                parameter->value = value;
                ++parameter;
                scope->count = uint8_t(fieldCount + 2 + i);
            }
            ++i;
        }
    }
    Environment::Slot* slots = scope->slots;
    // From here the instance stays rooted for the whole call (a method may rebind `this`).
    if constexpr (!PLACED) tempRoots.push_back(instanceValue);
    auto giveUp = [&] {
        releaseEnvironment(scope);
        truncateRoots(mark);
        lastValue = Value();
        return true;
    };
    if (controlSignal != ControlSignal::None) [[unlikely]] // an argument stopped the run or threw: no call
        return giveUp() && !SIBLING;
    if (i != n) [[unlikely]] {
        giveUp();
        refuseArgumentCount(cache.name, n, i, node.location);
        return !SIBLING;
    }
    if constexpr (SIBLING) storeFieldVariables(instance, caller);
    // Nothing below allocates until the scope is current (or rooted on the general path).
    if (generation != classGeneration || instance->fields.held().size() != fieldCount) [[unlikely]] {
        scope->count = uint8_t(fieldCount + 1 + n); // the arguments, taken from their slots
        return callUnlaidMethod(node, instance, declaration, scope, mark, fieldCount);
    }
    if (!methodCallAdmitted(declaration, cache.name, node)) [[unlikely]]
        return giveUp();
    union Snapshot {
        Snapshot() {} // every value used is written first
        Value values[Environment::SLOT_COUNT];
    } snapshot;
    Value* before = snapshot.values;
    bool heapFields;
    bool laid = layFields(*instance, cache, *scope, before, heapFields, cache.layoutStores != 0);
    scope->count = uint8_t(fieldCount + 1 + n);
    if (!laid) [[unlikely]]
        return callUnlaidMethod(node, instance, declaration, scope, mark, fieldCount);
    if (const std::vector<ValueCheck>* checks = cache.parameterChecks.get();
        checks && node.argumentsProvenFor != declaration.body.get()) {
        bool fit = true;
        for (size_t k = 0; k < n; ++k) fit &= passesAgain(slots[fieldCount + 1 + k].value, (*checks)[k]);
        if (!fit) [[unlikely]]
            admitArguments(*checks, *cache.parameters, *scope, node.location);
    }
    Value result;
    try {
        result = runInMethodScope(instance, cache.layoutClass, declaration, cache, scope, true, fieldCount, before,
                                  heapFields, &node, cache.name);
    } catch (...) {
        truncateRoots(mark);
        throw;
    }
    tempRoots.pop_back(); // the instance: the call left the roots as it found them
    lastValue = result;
    return true;
}

// Member calls (Calls.cpp) enter these two straight from their site.
template bool Interpreter::callLaidOut<false, true>(CallExpr&, ClassInstanceObject*, FunctionDeclStmt&, MethodCache&,
                                                    Environment*);
template bool Interpreter::callLaidOut<false, false>(CallExpr&, ClassInstanceObject*, FunctionDeclStmt&, MethodCache&,
                                                     Environment*);

// The laid-out call's arguments, once the instance or its class changed under them: taken out
// of the scope they were evaluated into (after `fieldCount` field slots and `this`) and passed
// to the general call.
[[gnu::noinline]] bool Interpreter::callUnlaidMethod(CallExpr& node, ClassInstanceObject* instance,
                                                     FunctionDeclStmt& declaration, Environment* scope, size_t mark,
                                                     size_t fieldCount) {
    size_t argumentsAt = tempRoots.size();
    for (size_t slot = fieldCount + 1; slot < scope->count; ++slot) tempRoots.push_back(scope->slots[slot].value);
    releaseEnvironment(scope);
    size_t frames = callStack.size();
    Value result;
    try {
        result = runMethod(instance, knownClassOf(instance), declaration, tempRoots.view(argumentsAt), &node,
                           Name(declaration.name));
    } catch (...) {
        callStack.truncate(frames);
        truncateRoots(mark);
        throw;
    }
    truncateRoots(mark);
    lastValue = result;
    return true;
}

// `helper(x)` in a method body, where only a sibling method can bind `helper`: the call its
// sibling-method native would make (fields stored, the method run under the two frames of a
// bound method's call, fields loaded back unless it threw), with no native made. False, nothing
// evaluated, when the method's call is over, its scope binds the name already (the native
// there is called as it is), or its class has no such method or an async one.
bool Interpreter::callSibling(CallExpr& node, const VariableCache& name) {
    Environment* scope = currentEnv;
    for (uint8_t out = name.siblingDepth; --out && scope;) scope = scope->parent;
    if (!scope || !scope->methodScope || !scope->lazy) return false;
    auto* invocation = static_cast<MethodInvocation*>(scope->lazy);
    const ClassDef* cls = invocation->owner();
    auto& site = *static_cast<CallCache*>(node.runtimeCache.get()); // made before any call is sorted
    if (site.siblingClass != cls || site.siblingRun != runId) [[unlikely]] {
        site.siblingClass = cls;
        site.siblingRun = runId;
        site.siblingIndex = cls ? cls->findMethod(name.name) : -1;
    }
    int index = site.siblingIndex;
    if (index < 0 || (invocation->mayBindMethodNames() && scope->findLocal(name.name))) return false;
    FunctionDeclStmt& method = *cls->methods[size_t(index)];
    if (method.isAsync) return false;
    ClassInstanceObject* instance = invocation->receiver();
    // A method laid out for the instance's class, given as many arguments as it takes, takes
    // them straight into its scope; the fields come back to the caller's variables after.
    if (RuntimeNodeCache* known = method.runtimeCache.get()) {
        auto& cache = static_cast<MethodCache&>(*known);
        if (cache.hasLayout && cache.parameterCount == node.arguments.size() &&
            cache.layoutClass == knownClassOf(instance) && cache.layoutFieldCount == instance->fields.size())
            [[likely]] {
            // The result stays reachable as the last value while the variables are loaded.
            bool called = argumentsNamesOrConstants(node, cache.parameterCount)
                              ? callLaidOut<true, true>(node, instance, method, cache, scope)
                              : callLaidOut<true, false>(node, instance, method, cache, scope);
            if (called && controlSignal != ControlSignal::Throw) loadFieldVariables(instance, scope, entrySnapshots);
            return true;
        }
    }
    // Any other: the arguments on the temporary roots, the scope laid out name by name. Out of
    // line, so that the call above saves few registers.
    [&]() __attribute__((noinline)) {
        size_t mark = tempRoots.size();
        tempRoots.push_back(Value(instance)); // reachable for the whole call, whatever `this` holds
        for (const auto& argument : node.arguments) tempRoots.push_back(evaluate(argument));
        if (controlSignal != ControlSignal::None) [[unlikely]] { // an argument stopped the run or threw: no call
            truncateRoots(mark);
            lastValue = Value();
            return;
        }
        storeFieldVariables(instance, scope);
        size_t frames = callStack.size();
        Value result;
        try {
            result = runMethod(instance, knownClassOf(instance), method, tempRoots.view(mark + 1), &node,
                               cls->methodNames[size_t(index)]);
        } catch (...) {
            callStack.truncate(frames);
            truncateRoots(mark);
            throw;
        }
        if (controlSignal != ControlSignal::Throw) {
            tempRoots.push_back(result);
            loadFieldVariables(instance, scope, entrySnapshots);
        }
        truncateRoots(mark);
        lastValue = result;
    }();
    return true;
}

} // namespace vesk
