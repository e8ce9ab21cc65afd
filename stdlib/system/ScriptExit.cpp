#include "stdlib/system/ScriptExit.h"

#include <mutex>

namespace vesk::stdlib {

namespace {

// Never destroyed: a script thread may end the process while statics are being torn down.
std::mutex& exitMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

ScriptExit::Judge& judge() {
    static ScriptExit::Judge* current = new ScriptExit::Judge;
    return *current;
}

} // namespace

void ScriptExit::setJudge(Judge newJudge) {
    std::lock_guard<std::mutex> lock(exitMutex());
    judge() = std::move(newJudge);
}

int ScriptExit::statusFor(int code) {
    // Held until the process ends: two threads that exit at once get one verdict.
    exitMutex().lock();
    return judge() ? judge()(code) : code;
}

} // namespace vesk::stdlib
