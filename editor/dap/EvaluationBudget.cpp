#include "editor/dap/EvaluationBudget.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "runtime/native/ScriptRunner.h"

namespace vesk::dap {

namespace {

using Clock = std::chrono::steady_clock;

// Only this much of a displayed value travels back; a longer one is cut with a mark.
constexpr size_t MAX_RESULT_BYTES = size_t(1) << 20;
constexpr std::string_view CUT_MARK = "...";
// How often the adapter looks at the child's memory while it waits.
constexpr int POLL_MILLISECONDS = 5;

// The first byte the child writes says how the evaluation ended.
constexpr char DONE = 'R';
constexpr char OUT_OF_MEMORY = 'M';
constexpr char FAILED = 'F'; // followed by why

// Resident and virtual size of a process in bytes (from /proc/PID/statm); 0 when unknown.
void memoryOf(pid_t pid, size_t& resident, size_t& mapped) {
    resident = mapped = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return;
    unsigned long pagesMapped = 0, pagesResident = 0;
    if (std::fscanf(file, "%lu %lu", &pagesMapped, &pagesResident) == 2) {
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        resident = size_t(pagesResident) * page;
        mapped = size_t(pagesMapped) * page;
    }
    std::fclose(file);
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

// Closes every descriptor from `first` to `last` (both included).
void closeDescriptors(unsigned first, unsigned last) {
    if (first > last || ::close_range(first, last, 0) == 0)
        return;
    long open = ::sysconf(_SC_OPEN_MAX);
    unsigned end = std::min<unsigned>(last, open > 0 ? unsigned(std::min<long>(open, 1L << 20)) : 1024u);
    for (unsigned fd = first; fd <= end; ++fd)
        ::close(int(fd));
}

[[noreturn]] void runChild(const std::string& expression, int resultFd, size_t addressLimit, pid_t adapter) {
    // The evaluation ends with the adapter, whatever ends it; an adapter already gone by now
    // would never send the signal.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != adapter)
        ::_exit(0);
    // Only the result pipe and the standard three stay open: a copy of the protocol's streams
    // held here would keep the editor from seeing the adapter's end.
    closeDescriptors(3, unsigned(resultFd) - 1);
    closeDescriptors(unsigned(resultFd) + 1, ~0u);
    ::setpgid(0, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A hard stop for allocations that outrun the adapter's watch (the sanitizers reserve
    // more address space than any such limit allows).
    if (addressLimit > 0) {
        struct rlimit limit = {addressLimit, addressLimit};
        ::setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)addressLimit;
#endif
    std::string message;
    try {
        message = std::string(1, DONE) + evaluateExpression(expression);
        if (message.size() > MAX_RESULT_BYTES) {
            message.resize(MAX_RESULT_BYTES);
            message += CUT_MARK;
        }
    } catch (const std::bad_alloc&) {
        message = std::string(1, OUT_OF_MEMORY);
    } catch (const EvaluationFailure& failure) {
        message = std::string(1, FAILED) + failure.what();
    }
    writeAll(resultFd, message.data(), message.size());
    // Nothing of the adapter's state (buffered protocol output, destructors) runs here.
    ::_exit(0);
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string mebibytesText(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The stack overflow among the errors of a run, without its "Runtime error: " prefix; empty
// when there is none.
std::string stackOverflowOf(const DiagnosticEngine& engine) {
    static constexpr std::string_view PREFIX = "Runtime error: ";
    for (const Diagnostic& diagnostic : engine.diagnostics) {
        std::string_view message = diagnostic.message;
        if (message.substr(0, PREFIX.size()) == PREFIX && message.substr(PREFIX.size()).rfind("stack overflow", 0) == 0)
            return std::string(message.substr(PREFIX.size()));
    }
    return {};
}

} // namespace

std::string evaluateExpression(const std::string& expression) {
    std::string text, overflow;
    try {
        DiagnosticEngine engine;
        Lexer lexer(expression, "<eval>", engine);
        std::vector<Token> tokens = lexer.tokenize();
        if (engine.hasErrors)
            return "null";
        Parser parser(std::move(tokens), engine);
        std::shared_ptr<Expression> parsed = parser.parseExpression();
        if (!parsed || engine.hasErrors)
            return "null";
        text = evaluateToText(engine, parsed);
        overflow = stackOverflowOf(engine);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return expression;
    }
    // The evaluation could not finish: its null value is no answer.
    if (!overflow.empty())
        throw EvaluationFailure(overflow);
    return text;
}

EvaluationOutcome evaluateWithinBudget(const std::string& expression, const EvaluationBudget& budget,
                                       EvaluationWatch* watch) {
    EvaluationOutcome outcome;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcome.text = "the evaluation could not be started (no pipe)";
        return outcome;
    }
    size_t baseResident, baseMapped;
    memoryOf(::getpid(), baseResident, baseMapped);
    std::fflush(nullptr);
    const pid_t adapter = ::getpid();
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        outcome.text = "the evaluation could not be started (no process)";
        return outcome;
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(expression, fds[1], baseMapped > 0 ? baseMapped + budget.bytes : 0, adapter);
    }
    ::close(fds[1]);
    ::setpgid(child, child); // also here, so that the group exists whichever side runs first

    std::string received;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget.seconds));
    EvaluationOutcome::Status stop = EvaluationOutcome::Status::Done;
    bool ended = false;
    while (!ended) {
        // The session's input wakes the wait too, so that a request to stop is seen at once.
        struct pollfd ready[2] = {{fds[0], POLLIN, 0}, {watch ? watch->descriptor : -1, POLLIN, 0}};
        int polled = ::poll(ready, ready[1].fd >= 0 ? 2 : 1, POLL_MILLISECONDS);
        if (watch && watch->stopRequested && watch->stopRequested()) {
            stop = EvaluationOutcome::Status::Interrupted;
            break;
        }
        if (polled > 0 && ready[0].revents != 0) {
            char chunk[65536];
            ssize_t got = ::read(fds[0], chunk, sizeof chunk);
            if (got > 0) {
                if (received.size() < MAX_RESULT_BYTES + 16)
                    received.append(chunk, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                ended = true;
                continue;
            }
        }
        size_t resident, mapped;
        memoryOf(child, resident, mapped);
        if (resident > baseResident + budget.bytes) {
            stop = EvaluationOutcome::Status::OutOfMemory;
            break;
        }
        if (Clock::now() >= deadline) {
            stop = EvaluationOutcome::Status::OutOfTime;
            break;
        }
    }
    ::close(fds[0]);
    if (!ended) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    if (stop == EvaluationOutcome::Status::Interrupted) {
        outcome.status = stop;
        outcome.text = EVALUATION_INTERRUPTED;
    } else if (stop == EvaluationOutcome::Status::OutOfTime) {
        outcome.status = stop;
        outcome.text = "the evaluation ran longer than " + secondsText(budget.seconds) + " s and was stopped";
    } else if (stop == EvaluationOutcome::Status::OutOfMemory || (!received.empty() && received[0] == OUT_OF_MEMORY)) {
        outcome.status = EvaluationOutcome::Status::OutOfMemory;
        outcome.text = "the evaluation used more than " + mebibytesText(budget.bytes) + " of memory and was stopped";
    } else if (!received.empty() && received[0] == DONE) {
        outcome.status = EvaluationOutcome::Status::Done;
        outcome.text = received.substr(1);
    } else if (!received.empty() && received[0] == FAILED) {
        outcome.text = "the evaluation could not finish: " + received.substr(1);
    } else {
        outcome.text = WIFSIGNALED(status) ? "the evaluation ended with signal " + std::to_string(WTERMSIG(status))
                                           : "the evaluation ended without a result";
    }
    return outcome;
}

} // namespace vesk::dap
