#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/FieldMap.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;

// The methods of a library value whose fields are all methods (a date, a time span, a regex
// match), shared by every object of its type. An object is made as one small cell holding the
// value's state; a call `x.m(...)` runs the shared method on that state (Interpreter::
// callSharedMethod), so a value made in a loop and called costs no native function per method.
// The first reader that needs the methods as values of the object's own (a method read as a
// value, an iteration, the size, a search that misses, a new field) makes them, in their order
// and under their names, each holding the state; from then on the object is like any other.
class DeferredMethods : public DeferredFields {
public:
    // Room for one state copied out of an object for a call.
    static constexpr size_t MAX_STATE = 32;

    DeferredMethods(const DeferredMethods&) = delete;
    DeferredMethods& operator=(const DeferredMethods&) = delete;

    Name className() const { return type; }
    Name nameAt(size_t index) const { return names[index]; }
    // The position of the method `name`, looked for first at `hint` (where a call site found
    // it last); -1 when the type has no method of that name.
    int find(Name name, uint32_t hint) const {
        if (hint < names.size() && names[hint] == name) [[likely]] return int(hint);
        return findElsewhere(name);
    }

    // The state of the object whose fields this type defers, copied into `out` (MAX_STATE bytes,
    // aligned for any state); `dropState` ends the copy. A call works on a copy: the object may
    // make its methods (and give up its state) while the call's arguments are evaluated.
    virtual void copyState(const FieldMap& fields, void* out) const = 0;
    virtual void dropState(void* state) const = 0;
    // Method `index` on a copied state.
    virtual Value call(Interpreter& interp, const void* state, size_t index, const std::vector<Value>& args) const = 0;

    const DeferredMethods* sharedMethods() const override { return this; }

protected:
    DeferredMethods(Name className, std::vector<Name> names);
    ~DeferredMethods() = default;

    // A new object with room inside for `stashBytes` of state, its methods deferred.
    ClassInstanceObject* allocate(Interpreter& interp, size_t stashBytes);
    // The object is complete: under the plain evaluator its methods are made at once, so the
    // random-program comparison checks every reader against them.
    Value finish(Interpreter& interp, ClassInstanceObject* object);
    // Makes the natives of `bodies` (one per name, in order), ends the deferring, gives up the
    // state (abandon) and appends them.
    void install(Interpreter& interp, FieldMap& fields, std::vector<NativeBody>& bodies);

private:
    int findElsewhere(Name name) const;

    Name type;
    std::vector<Name> names;
    uint64_t nameBits = 0;
};

// The methods of values of type State, which a new object keeps in its cell until its methods
// are made (then one shared copy, held by every method).
template <typename State> class MethodsOf final : public DeferredMethods {
public:
    using Method = Value (*)(Interpreter& interp, const State& state, const std::vector<Value>& args);
    struct Entry {
        const char* name;
        Method method;
    };

    MethodsOf(Name className, std::initializer_list<Entry> entries)
        : DeferredMethods(className, namesOf(entries)) {
        for (const Entry& entry : entries) methods.push_back(entry.method);
    }

    // A new object of this type for `state`.
    Value make(Interpreter& interp, State state) {
        ClassInstanceObject* object = allocate(interp, sizeof(Stash));
        new (object->fields.held().data()) Stash{&interp, std::move(state)};
        return finish(interp, object);
    }

    // The state of `value` when it is an object of this type whose methods are still shared,
    // else null: what its methods would answer can be read from it directly.
    const State* stateOf(const Value& value) const {
        auto* object = value.as<ClassInstanceObject>();
        if (!object || object->fields.deferredBy() != this) return nullptr;
        return &stashIn(object->fields).state;
    }

    void copyState(const FieldMap& fields, void* out) const override { new (out) State(stashIn(fields).state); }
    void dropState(void* state) const override { static_cast<State*>(state)->~State(); }
    Value call(Interpreter& interp, const void* state, size_t index, const std::vector<Value>& args) const override {
        return methods[index](interp, *static_cast<const State*>(state), args);
    }

    void complete(FieldMap& fields) override {
        Stash& stash = stashIn(fields);
        Interpreter& interp = *stash.interp;
        // Copied, not moved: a failure on the way leaves the object as it was.
        auto shared = std::make_shared<const State>(stash.state);
        std::vector<NativeBody> bodies;
        bodies.reserve(methods.size());
        for (Method method : methods)
            bodies.push_back([shared, method, &interp](const std::vector<Value>& args) { return method(interp, *shared, args); });
        install(interp, fields, bodies);
    }
    void abandon(FieldMap& fields) override {
        if constexpr (!std::is_trivially_destructible_v<State>) stashIn(fields).~Stash();
    }

private:
    // What the object's cell holds until its methods are made: the interpreter they are made by
    // and the state.
    struct Stash {
        Interpreter* interp;
        State state;
    };
    static_assert(sizeof(State) <= MAX_STATE && alignof(State) <= alignof(FieldMap::Entry),
                  "a state is copied into MAX_STATE bytes and kept where fields go");

    static std::vector<Name> namesOf(std::initializer_list<Entry> entries) {
        std::vector<Name> made;
        for (const Entry& entry : entries) made.emplace_back(entry.name);
        return made;
    }
    static Stash& stashIn(const FieldMap& fields) { return *std::launder(reinterpret_cast<Stash*>(fields.held().data())); }

    std::vector<Method> methods;
};

} // namespace vesk
