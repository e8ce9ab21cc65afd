#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/AccountedPayload.h"
#include "runtime/native/ObjectBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vesk;

// A large payload counts toward collection while it lives: dropped ones are collected as
// their bytes add up, not only as their small script objects do.
TEST(AccountedPayload, DroppedPayloadsAreCollectedAsTheirBytesAddUp) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    std::vector<std::weak_ptr<int>> watches;
    for (int i = 0; i < 12; ++i) {
        auto made = std::make_shared<int>(i);
        watches.push_back(made);
        auto payload = accountedPayload(interpreter, std::move(made), uint64_t(64) << 20);
        ObjectBuilder(interpreter, "Big").function("get", [payload](const std::vector<Value>&) { return Value(); });
    }
    interpreter.makeString("one more allocation");
    size_t alive = 0;
    for (const auto& watch : watches) alive += watch.expired() ? 0 : 1;
    EXPECT_LE(alive, 3u);
}
