// Vector script objects: one instance per vector, its methods sharing the native vector.
#include "runtime/native/ObjectBuilder.h"
#include "runtime/native/AccountedPayload.h"
#include "stdlib/numeric/bindings/CombineOrCopy.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Vector;
using Args = std::vector<Value>;

namespace {

// Components past the end read as 0.0, so z of a two-component vector is 0 and the named accessors
// work for every dimension.
Value componentAt(const Vector& v, size_t i) {
    return Value::fromFloat(i < v.components.size() ? v.components[i] : 0.0);
}

} // namespace

// Gives null when the value holds no vector, which measure below turns into a result of 0.0.
std::shared_ptr<Vector> getVectorHelper(const Value& value) { return NumericArgs::heldIn<Vector>(value); }

// Moves the vector into shared ownership and builds a script object whose methods capture that
// pointer. Operations yielding a vector call this again, so their results are separate objects,
// while set changes the vector in place.
Value makeVector(Interpreter& interp, Vector vector) {
    // Must be computed before the move below, which gives the component buffer away.
    uint64_t bytes = vector.components.capacity() * sizeof(double);
    std::shared_ptr<Vector> v = accountedPayload(interp, std::move(vector), bytes);
    Interpreter* in = &interp;
    // Wraps operations that take a second vector and yield a vector. Unlike the tensor products,
    // no shape rule is passed, so this call asks for no dimension check.
    auto withOther = [&interp, v](Vector (Vector::*op)(const Vector&) const) {
        return combineOrCopy(interp, v, op, &makeVector);
    };
    // Wraps operations that take a second vector and yield a number. A missing argument or one
    // that is no vector gives 0.0 instead of an error.
    auto measure = [v](double (Vector::*op)(const Vector&) const) {
        return [v, op](const Args& args) {
            auto other = args.empty() ? nullptr : getVectorHelper(args[0]);
            return Value::fromFloat(other ? ((*v).*op)(*other) : 0.0);
        };
    };
    return ObjectBuilder(interp, "Vector")
        .holder(v, "Vector")
        .function("x", [v](const Args&) { return componentAt(*v, 0); })
        .function("y", [v](const Args&) { return componentAt(*v, 1); })
        .function("z", [v](const Args&) { return componentAt(*v, 2); })
        .function("w", [v](const Args&) { return componentAt(*v, 3); })
        .function("dim", [v](const Args&) { return Value::fromInt(int64_t(v->components.size())); })
        .function("get",
                  [v](const Args& args) {
                      // An index past the last component also gives 0.0, through componentAt.
                      return args.empty() ? Value::fromFloat(0.0) : componentAt(*v, NumericArgs::count(args, 0));
                  })
        .function("set",
                  [v](const Args& args) {
                      if (args.size() < 2) return Value();
                      uint64_t index = NumericArgs::count(args, 0);
                      // Writing past the end is ignored: the vector keeps its dimension, so index
                      // 3 on a three-component vector changes nothing.
                      if (index < v->components.size()) v->components[index] = NumericArgs::toNumber(args[1]);
                      return Value();
                  })
        .function("add", withOther(&Vector::add))
        .function("sub", withOther(&Vector::sub))
        .function("scale",
                  [v, in](const Args& args) {
                      // Without a factor the vector is scaled by 1, which yields a new object with
                      // the same components.
                      return makeVector(*in, v->scale(args.empty() ? 1.0 : NumericArgs::toNumber(args[0])));
                  })
        .function("neg", [v, in](const Args&) { return makeVector(*in, v->neg()); })
        .function("dot", measure(&Vector::dot))
        .function("cross", withOther(&Vector::cross))
        .function("norm", [v](const Args&) { return Value::fromFloat(v->norm()); })
        .function("normSq", [v](const Args&) { return Value::fromFloat(v->normSq()); })
        .function("length", [v](const Args&) { return Value::fromFloat(v->norm()); })
        .function("normalize", [v, in](const Args&) { return makeVector(*in, v->normalize()); })
        .function("distanceTo", measure(&Vector::distanceTo))
        .function("angleTo", measure(&Vector::angleTo))
        .function("projectOn", withOther(&Vector::projectOn))
        .function("reflect", withOther(&Vector::reflect))
        .function("toArray",
[v, in](const Args&) { return NumericArgs::floatArray(*in, v->components); })
        .function("toString", [v, in](const Args&) { return native::makeString(*in, v->toString()); })
        .value();
}

} // namespace vesk
