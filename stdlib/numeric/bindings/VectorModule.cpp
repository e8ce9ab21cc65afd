// The vector module: creating vectors and combining two of them. Building it binds algebra too.
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/numeric/ElementLimit.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericModules.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Vector;
using Args = std::vector<Value>;

namespace {

// n copies of `fill`; a negative count or one past the list limit fails with the length error.
Vector filled(const Args& args, double fill) {
    uint64_t n = NumericArgs::count(args, 0, 1);
    return Vector(std::vector<double>(stdlib::checkedElementCount(n, 1), fill));
}

// Both arguments as vectors, or null when fewer than two are vectors.
std::pair<std::shared_ptr<Vector>, std::shared_ptr<Vector>> pairOf(const Args& args) {
    if (args.size() < 2) return {};
    auto a = getVectorHelper(args[0]), b = getVectorHelper(args[1]);
    if (!a || !b) return {};
    return {a, b};
}

} // namespace

void initVectorModule(Interpreter& interp) {
    initAlgebraModule(interp);
    Interpreter* in = &interp;
    auto measure = [](double (Vector::*op)(const Vector&) const) {
        return [op](const Args& args) {
            auto [a, b] = pairOf(args);
            return Value::fromFloat(a ? ((*a).*op)(*b) : 0.0);
        };
    };
    ObjectBuilder(interp, "vector")
        .function("create", [in](const Args& args) { return makeVector(*in, Vector(NumericArgs::doubles(args, 0))); })
        .function("zeros", [in](const Args& args) { return makeVector(*in, filled(args, 0.0)); })
        .function("ones", [in](const Args& args) { return makeVector(*in, filled(args, 1.0)); })
        .function("distance", measure(&Vector::distanceTo))
        .function("dot", measure(&Vector::dot))
        .function("cross",
                  [in](const Args& args) {
                      auto [a, b] = pairOf(args);
                      return makeVector(*in, a ? a->cross(*b) : Vector());
                  })
        .function("angle", measure(&Vector::angleTo))
        .publish();
}

} // namespace vesk
