#include "cli/CommandStack.h"

#include "runtime/interpreter/StackGuard.h"

#include <pthread.h>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <sys/mman.h>
#include <ucontext.h>
#endif

namespace vesk {

namespace {

struct Body {
    void (*function)(void*);
    void* data;
};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// The calling thread itself switches to the new stack: no second thread, so the process stays
// single-threaded (no thread start, no second malloc arena, no locked reference counts) unless
// a script starts threads of its own.
Body* pendingBody = nullptr;
ucontext_t callerContext;

void runPendingBody() {
    Body* body = pendingBody;
    body->function(body->data);
}

bool runSwitched(std::size_t size, Body& body) {
    constexpr std::size_t guard = std::size_t(64) << 10; // a whole page whatever the page size
    void* block = mmap(nullptr, size + guard, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (block == MAP_FAILED) return false;
    // The lowest page stays inaccessible: an overflow faults instead of writing below the stack.
    if (mprotect(block, guard, PROT_NONE) != 0) {
        munmap(block, size + guard);
        return false;
    }
    char* lowest = static_cast<char*>(block) + guard;
    ucontext_t commandContext;
    if (getcontext(&commandContext) != 0) {
        munmap(block, size + guard);
        return false;
    }
    commandContext.uc_stack.ss_sp = lowest;
    commandContext.uc_stack.ss_size = size;
    commandContext.uc_link = &callerContext;
    makecontext(&commandContext, runPendingBody, 0);
    pendingBody = &body;
    setStackOfCurrentThread(lowest, size);
    if (swapcontext(&callerContext, &commandContext) != 0) {
        setStackOfCurrentThread(nullptr, 0);
        munmap(block, size + guard);
        return false;
    }
    setStackOfCurrentThread(nullptr, 0);
    // The stack stays mapped until the process ends, right after the command: unmapping a large
    // range costs more than it gives back.
    return true;
}

#else

void* runOnThread(void* data) {
    auto* body = static_cast<Body*>(data);
    body->function(body->data);
    return nullptr;
}

// Sanitizer builds run the command on a thread with a large stack: the sanitizers follow
// threads' stacks but not stacks switched to by hand.
bool runThreaded(std::size_t size, Body& body) {
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, size) == 0 &&
                   pthread_create(&thread, &attributes, runOnThread, &body) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

#endif

} // namespace

bool CommandStack::run(std::size_t size, void (*function)(void*), void* data) {
    Body body{function, data};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    return runSwitched(size, body);
#else
    return runThreaded(size, body);
#endif
}

} // namespace vesk
