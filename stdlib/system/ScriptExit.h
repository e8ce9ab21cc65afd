#pragma once

#include <functional>

namespace vesk::stdlib {

// What a script's `process.exit(code)` ends the process with. By default the script's own
// code; a command that judges its scripts itself (the test runner) sets a judge while they
// run, which writes its verdict and returns the status the whole command ends with, so a
// script's exit never stands in for that verdict.
class ScriptExit {
public:
    using Judge = std::function<int(int code)>;
    // An empty judge gives the script's code back.
    static void setJudge(Judge judge);
    // The status for a script's exit with `code`. Called once, by the thread that ends the
    // process: a second caller waits here until the process has ended.
    static int statusFor(int code);
};

} // namespace vesk::stdlib
