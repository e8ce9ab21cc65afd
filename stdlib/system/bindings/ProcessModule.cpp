// The process module: shell commands, child processes, exit, process id and script arguments.
#include "stdlib/system/bindings/ProcessModule.h"

#include "runtime/native/BlockingCall.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/Process.h"
#include "stdlib/system/bindings/StrictArgs.h"

namespace vesk {

using stdlib::Process;

namespace {

using Args = std::vector<Value>;

NativeBody runCommand(Interpreter& interp, int64_t (*run)(const std::string&)) {
    return [&interp, run](const Args& args) {
        // A missing or non-string command gives -1 and starts nothing.
        if (!StrictArgs::isText(args, 0)) return Value::fromInt(-1);
        // The command is copied out of the arguments first, so the blocking call below reads a
        // local string.
        std::string command = args[0].asString();
        return Value::fromInt(blockingCall(interp, [&] { return run(command); }));
    };
}

} // namespace

void initProcessModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("process"))
        .function(Name("execute"), runCommand(interp, Process::execute))
        .function(Name("spawn"), runCommand(interp, Process::spawn))
        .function(Name("exit"), [](const Args& args) -> Value { Process::exit(StrictArgs::int32(args, 0).value_or(0)); })
        .function(Name("pid"), [](const Args&) { return Value::fromInt(Process::pid()); })
        .function(Name("arguments"), [&interp](const Args&) {
            // Making a string can allocate, so each finished word is rooted until the array holds
            // it. The roots must stay in scope past makeArray, which is why they are declared
            // first.
            native::TempRoots roots(interp);
            std::vector<Value> words;
            // The order of the script arguments is kept, and no arguments give an empty array.
            for (const std::string& word : native::getScriptArguments(interp)) words.push_back(roots.push(native::makeString(interp, word)));
            return native::makeArray(interp, std::move(words));
        })
        .publish();
}

} // namespace vesk
