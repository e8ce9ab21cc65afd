// The random module: uniform integers and floats from two process-wide generators, each
// seeded once from the platform's random device at its first use.
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/numeric/RandomDraws.h"
#include "stdlib/numeric/bindings/NumericModules.h"

#include <algorithm>
#include <random>

namespace vesk {

using Args = std::vector<Value>;

namespace {

// Seeded at the first call; a device that cannot be read throws, and a later call tries again.
std::mt19937_64 seededEngine() {
    std::random_device device("default");
    return std::mt19937_64(uint64_t(uint32_t(device())));
}

std::mt19937_64& integerEngine() {
    static std::mt19937_64 engine = seededEngine();
    return engine;
}

std::mt19937_64& floatEngine() {
    static std::mt19937_64 engine = seededEngine();
    return engine;
}

// A bound: an Int as is, a Float truncated (when it fits), anything else 0.
int64_t bound(const Value& v) {
    if (v.isInt()) return v.integer;
    if (v.isFloat() && v.number >= -9.2e18 && v.number <= 9.2e18) return int64_t(v.number);
    return 0;
}

} // namespace

void initRandomModule(Interpreter& interp) {
    ObjectBuilder(interp, "random")
        .function("nextInt",
                  [](const Args& args) {
                      int64_t lo = 0, hi = 100;
                      if (args.size() == 1) {
                          int64_t n = bound(args[0]);
                          lo = n <= 100 ? n : 100;
                          hi = n <= 100 ? 100 : n;
                      } else if (args.size() >= 2) {
                          int64_t a = bound(args[0]), b = bound(args[1]);
                          lo = std::min(a, b);
                          hi = std::max(a, b);
                      }
                      return Value::fromInt(stdlib::RandomDraws::integer(integerEngine(), lo, hi));
                  })
        .function("nextFloat",
                  [](const Args&) { return Value::fromFloat(stdlib::RandomDraws::canonical(floatEngine())); })
        .publish();
}

} // namespace vesk
