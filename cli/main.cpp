#include "cli/CLI.h"
#include "stdlib/ModuleTable.h"

#include <exception>
#include <iostream>
#include <new>
#include <pthread.h>

namespace {

// Deep but legal programs recurse deeply in the parser, the checker and the interpreter, so
// the whole command runs on a thread whose stack is far larger than the usual 8 MiB. The
// memory is only reserved; pages are committed as the stack actually grows.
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

void* runCommand(void* data) {
    auto* command = static_cast<Command*>(data);
    command->status = runGuarded(command->argc, command->argv);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    vesk::installStandardLibrary();
    Command command{argc, argv};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 &&
                   pthread_attr_setstacksize(&attributes, COMMAND_STACK_SIZE) == 0 &&
                   pthread_create(&thread, &attributes, runCommand, &command) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return runGuarded(argc, argv); // no room for the big stack: run with the usual one
    pthread_join(thread, nullptr);
    return command.status;
}
