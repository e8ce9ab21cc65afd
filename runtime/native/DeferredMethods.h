#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "runtime/objects/FieldMap.h"
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;

// The script objects of a library value (a date, a time span) whose fields are all methods,
// made the first time something looks past what the object holds: a method read or call, an
// iteration, a new field. A value made in a loop and read once or never then costs one cell
// instead of a native function per method. The state the methods are made from (a few plain
// bytes) waits in the room the last method will fill; completing takes it out first.
class DeferredMethods final : public DeferredFields {
public:
    // Gives the bodies of the methods, in the order of the names given, for the value whose
    // state `state` points to (the State of `make`).
    using Maker = void (*)(Interpreter& interp, const void* state, std::vector<NativeBody>& bodies);

    DeferredMethods(Name className, std::vector<Name> names, Maker maker);
    DeferredMethods(const DeferredMethods&) = delete;
    DeferredMethods& operator=(const DeferredMethods&) = delete;

    // A new object for `state`.
    template <typename State> Value make(Interpreter& interp, const State& state) {
        static_assert(std::is_trivially_copyable_v<State> && sizeof(Stash<State>) <= sizeof(FieldMap::Entry) &&
                      offsetof(Stash<State>, state) == STATE_OFFSET);
        Stash<State> stash{&interp, state};
        return make(interp, &stash, sizeof stash);
    }

    void complete(FieldMap& fields) override;

private:
    template <typename State> struct Stash {
        Interpreter* interp;
        State state;
    };
    // What every stash starts with, so completing finds the interpreter whatever the State.
    struct StashHead {
        Interpreter* interp;
    };
    static constexpr size_t STATE_OFFSET = sizeof(Interpreter*);

    Value make(Interpreter& interp, const void* stash, size_t size);

    Name className;
    std::vector<Name> names;
    uint64_t nameBits = 0;
    Maker maker;
};

} // namespace vesk
