#include "cli/CLI.h"
#include "cli/CommandStack.h"
#include "stdlib/ModuleTable.h"
#include "stdlib/system/StandardOutput.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <new>

namespace {

// Deep but legal programs recurse deeply in the parser, the checker and the interpreter, so
// the whole command runs on a stack far larger than the usual 8 MiB.
constexpr size_t COMMAND_STACK_SIZE = size_t(1) << 30;

struct Command {
    int argc;
    char** argv;
    int status = 1;
};

// Last resort for what no command handles, such as a source too large for memory:
// a clear message and a failed status instead of an abort.
int runGuarded(int argc, char** argv) {
    try {
        return vesk::CLI::run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "Error: out of memory" << std::endl;
    } catch (const std::exception& failure) {
        std::cout.flush();
        std::cerr << "Error: " << failure.what() << std::endl;
    }
    return 1;
}

void runCommand(void* data) {
    auto* command = static_cast<Command*>(data);
    command->status = runGuarded(command->argc, command->argv);
}

} // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with an error the writer reports, instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    vesk::installStandardLibrary();
    Command command{argc, argv};
    if (!vesk::CommandStack::run(COMMAND_STACK_SIZE, runCommand, &command))
        command.status = runGuarded(argc, argv); // no room for the big stack: run with the usual one
    // Output that never reached its reader (a full disk, a closed pipe) fails the command.
    return vesk::stdlib::statusAfterOutput(command.status);
}
