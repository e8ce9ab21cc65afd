// Class declarations, `new`, and method calls.
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NodeCache.h"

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

    Value* define(Name name, size_t index) {
        if (!state) {
            state = std::make_shared<MethodCallState>();
            state->scope = scope;
        }
        Value native = interpreter.siblingMethod(instance, cls->methods[index], state);
        scope->define(name, native);
        return scope->findLocal(name);
    }

    // A scope that outlives the call (a closure kept it) gets every method bound for good.
    void finish() {
        if (cls && scope->captured)
            for (size_t i = 0; i < cls->methodNames.size(); ++i)
                if (cls->findMethod(cls->methodNames[i]) == int(i) && !scope->findLocal(cls->methodNames[i]))
                    define(cls->methodNames[i], i);
        scope->lazy = nullptr;
        if (state) state->active = false;
    }

private:
    Interpreter& interpreter;
    ClassInstanceObject* instance;
    const ClassDef* cls;
    Environment* scope;
    std::shared_ptr<MethodCallState> state;
};

void Interpreter::visit(ClassDeclStmt& node) {
    auto def = std::make_shared<ClassDef>();
    def->name = Name(node.name);
    def->fields = node.fields;
    def->methods = node.methods;
    for (const auto& field : node.fields) def->fieldNames.push_back(Name(field ? field->name : std::string()));
    for (const auto& method : node.methods) def->methodNames.push_back(Name(method ? method->name : std::string()));
    auto& slot = classes[def->name];
    if (slot) retiredClasses.push_back(std::move(slot));
    slot = std::move(def);
    ++classGeneration;
}

void Interpreter::visit(NewExpr& node) {
    Name className = nodeCache<NameCache>(node, [&] { return std::make_unique<NameCache>(Name(node.className)); }).name;
    auto cls = classes.find(className);
    if (cls == classes.end()) {
        lastValue = Value(makeInstance(className));
        return;
    }
    std::shared_ptr<ClassDef> def = cls->second;
    // Room inside the instance for exactly the declared fields.
    ClassInstanceObject* instance = collector.allocateInstance(className, std::max<size_t>(def->fields.size(), 1));
    size_t mark = tempRoots.size();
    tempRoots.push_back(Value(instance));
    instance->fields.reserve(def->fields.size());
    for (size_t i = 0; i < def->fields.size(); ++i) {
        const auto& field = def->fields[i];
        if (!field) continue;
        Value value = field->initializer && controlSignal == ControlSignal::None ? evaluate(field->initializer) : Value();
        instance->setField(def->fieldNames[i], value);
    }
    truncateRoots(mark);
    lastValue = Value(instance);
}

const ClassDef* Interpreter::classOf(ClassInstanceObject* instance) {
    if (instance->className == lastClassName && lastClassGeneration == classGeneration) return lastClass;
    auto found = classes.find(instance->className);
    lastClassName = instance->className;
    lastClassGeneration = classGeneration;
    lastClass = found == classes.end() ? nullptr : found->second.get();
    return lastClass;
}

Value Interpreter::siblingMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                 const std::shared_ptr<MethodCallState>& call) {
    return makeNative(
        Name(method->name),
        [this, instance, method, call](const std::vector<Value>& args) {
            if (!call->active) return invokeMethod(instance, method, args);
            for (auto& field : instance->fields)
                if (Value* variable = call->scope->findPtr(field.first)) field.second = *variable;
            Value result = invokeMethod(instance, method, args);
            if (call->active) {
                TempRoots roots(*this);
                roots.push(result);
                for (auto& field : instance->fields) call->scope->define(field.first, field.second);
            }
            return result;
        },
        Value(instance));
}

Value Interpreter::invokeMethod(ClassInstanceObject* instance, const std::shared_ptr<FunctionDeclStmt>& method,
                                const Value* args, size_t count, bool synchronously) {
    if (method->isAsync && !synchronously)
        return callAsyncMethod(instance, method, std::vector<Value>(args, args + count));
    if (!enterCall(method->location)) return Value();
    auto& cache = nodeCache<FunctionCache>(*method, [&] {
        auto made = std::make_unique<FunctionCache>();
        made->name = Name(method->name);
        auto names = std::make_shared<std::vector<Name>>();
        for (const Parameter& p : method->parameters) names->push_back(Name(p.name));
        made->parameters = std::move(names);
        return made;
    });
    const CommonNames& names = CommonNames::get();

    // The scope is filled before anything is pushed on the temporary roots, where `args` may
    // point; nothing here can collect between acquiring the scope and rooting it.
    Environment* scope = acquireEnvironment(globalEnv);
    size_t snapshotMark = fieldSnapshots.size();
    for (auto& field : instance->fields) {
        scope->defineNew(field.first, field.second); // field names are distinct
        fieldSnapshots.emplace_back(field.first, field.second);
    }
    scope->define(names.self, Value(instance));
    const std::vector<Name>& parameters = *cache.parameters;
    for (size_t i = 0; i < parameters.size(); ++i) scope->define(parameters[i], i < count ? args[i] : Value());

    size_t mark = tempRoots.size();
    tempRoots.push_back(Value(instance));
    Value scopeValue;
    scopeValue.tag = ValueType::Object;
    scopeValue.object = scope;
    tempRoots.push_back(scopeValue);
    pushFrame(cache.name, method->location, currentEnv);

    const ClassDef* cls = classOf(instance);
    MethodInvocation lazy(*this, instance, cls, scope);
    if (cls) {
        // A method name hides a field or parameter of the same name.
        for (size_t i = 0; i < cls->methodNames.size(); ++i)
            if (scope->findLocal(cls->methodNames[i]) && cls->findMethod(cls->methodNames[i]) == int(i))
                lazy.define(cls->methodNames[i], i);
        scope->lazy = &lazy;
    }

    CallerState caller = enterScope(scope);
    try {
        if (method->body) runBody(*method->body);
    } catch (...) {
        popFrame();
        leaveScope(caller);
        lazy.finish();
        releaseEnvironment(scope);
        fieldSnapshots.erase(fieldSnapshots.begin() + std::ptrdiff_t(snapshotMark), fieldSnapshots.end());
        truncateRoots(mark);
        throw;
    }
    popFrame();
    Value result = controlSignal == ControlSignal::Return ? returnValue : Value();
    leaveScope(caller);
    tempRoots.push_back(result);

    // Write back the field variables this call changed. Only this call's own scope is looked
    // at: a field added during the call has no variable here, and must not pick up an outer
    // binding of the same name.
    for (auto& field : instance->fields) {
        Value* variable = scope->findLocal(field.first);
        if (!variable) continue;
        bool changed = true;
        for (size_t i = snapshotMark; i < fieldSnapshots.size(); ++i)
            if (fieldSnapshots[i].first == field.first) {
                const Value& before = fieldSnapshots[i].second;
                changed = !((before.tag == variable->tag && before.integer == variable->integer) || before == *variable);
                break;
            }
        if (changed) field.second = *variable;
    }

    lazy.finish();
    releaseEnvironment(scope);
    fieldSnapshots.erase(fieldSnapshots.begin() + std::ptrdiff_t(snapshotMark), fieldSnapshots.end());
    truncateRoots(mark);
    return result;
}

} // namespace vesk
