#pragma once

#include "runtime/objects/FieldMap.h"
#include "runtime/values/Value.h"

namespace vesk {

class FutureObject;
class GC;
class Interpreter;

// The "Future" objects of one interpreter (`Interpreter::makeFuture`). An object holds its
// "__future__" from the start and gets its eight methods (then, catchError, finally, ...) only
// when something first looks past that field: most futures are only awaited, and each async
// call makes one. Until then the future the methods are bound to waits in the object's own
// room, marked by the collector from there, so a script that replaces "__future__" first still
// gets the methods of the future the object was made for.
class FutureObjects final : public DeferredFields {
public:
    explicit FutureObjects(Interpreter& interp) : interp(interp) {}
    FutureObjects(const FutureObjects&) = delete;
    FutureObjects& operator=(const FutureObjects&) = delete;

    // A new "Future" object for `future` (reachable through its creator until then).
    Value make(FutureObject* future);
    // Makes the eight methods of the object whose fields these are.
    void complete(FieldMap& fields) override;
    void markDeferred(GC& gc, const FieldMap& fields) const override;

private:
    Interpreter& interp;
};

} // namespace vesk
