// The thread module (`spawn`) and channels between script threads.
#include "runtime/async/ThreadModule.h"
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackGuard.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "runtime/objects/ChannelObject.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace vesk {

namespace {

// Waits without the turn until the channel holds a value or the deadline passes; the value
// is taken only after the turn is back, so no collection can miss it in between.
Value receiveFrom(Interpreter& interp, ChannelObject* channel, bool timed, std::chrono::steady_clock::time_point deadline) {
    ThreadTurns& turns = *interp.threadTurns();
    for (;;) {
        {
            // Each round looks at the buffer before the deadline, so a value already there is
            // returned even with a timeout of 0, and one that arrives as the deadline passes is
            // still taken.
            std::lock_guard<std::mutex> lock(channel->mutex);
            if (!channel->buffer.empty()) {
                Value value = channel->buffer.front();
                channel->buffer.pop_front();
                return value;
            }
        }
        // A timeout yields null, which a script cannot tell from a null that was sent.
        if (timed && std::chrono::steady_clock::now() >= deadline) return Value();
        turns.without([&] {
            // Registered, so stopping the interpreter wakes this wait; no polling meanwhile.
            turns.channelWaitBegins(channel);
            {
                std::unique_lock<std::mutex> lock(channel->mutex);
                // The stop flag is read under the channel's lock, which stopAll takes after
                // setting the flag and before notifying, so a stop cannot slip in between this
                // check and the wait.
                while (channel->buffer.empty() && !turns.stopping()) {
                    if (!timed) {
                        channel->condition.wait(lock);
                    } else if (channel->condition.wait_until(lock, deadline) == std::cv_status::timeout) {
                        break;
                    }
                }
            }
            turns.channelWaitEnds(channel);
        });
        // A wake is only a hint: another receiver may take the value while this thread queues for
        // the turn, so the loop starts again with the buffer.
        turns.stopIfStopping();
    }
}

Value makeChannel(Interpreter& interp) {
    // Each object made here is rooted before the next allocation, which might otherwise collect
    // it.
    auto* channel = interp.collector.allocate<ChannelObject>();
    Interpreter::TempRoots roots(interp);
    Value channelValue = roots.push(Value(channel));
    ClassInstanceObject* object = interp.makeInstance(Name("Channel"));
    Value self = roots.push(Value(object));
    object->setField(Name("send"), interp.makeNative(Name("send"), [channel](const std::vector<Value>& args) {
        if (args.empty()) return Value();
        {
            std::lock_guard<std::mutex> lock(channel->mutex);
            channel->buffer.push_back(args[0]);
        }
        // One value can satisfy one receiver, so one is woken.
        channel->condition.notify_one();
        return Value();
    }, channelValue));
    object->setField(Name("receive"), interp.makeNative(Name("receive"), [&interp, channel](const std::vector<Value>&) {
        return receiveFrom(interp, channel, false, {});
    }, channelValue));
    object->setField(Name("receiveTimeout"), interp.makeNative(Name("receiveTimeout"), [&interp, channel](const std::vector<Value>& args) {
        int64_t ms = NativeArgs::integer(args, 0);
        auto now = std::chrono::steady_clock::now();
        // The cap keeps the sum in range: 2^40 ms is about 1.1e18 ns, while a 64-bit nanosecond
        // count ends near 9.2e18. Zero or less makes the deadline now, a plain look at the buffer.
        auto deadline = ms <= 0 ? now : now + std::chrono::milliseconds(std::min<int64_t>(ms, int64_t(1) << 40));
        return receiveFrom(interp, channel, true, deadline);
    }, channelValue));
    return self;
}

} // namespace

// The stop is checked on both sides: before, so that a stopping thread does not queue again, and
// after, because the stop may have come while it waited for the turn.
void Interpreter::passTurn() {
    if (!turns) return;
    turns->stopIfStopping();
    turns->pass();
    turns->stopIfStopping();
}

// Later calls return the same object. The first must come from the thread that evaluates, since a
// new ThreadTurns counts its turn as already taken.
ThreadTurns& Interpreter::startThreadTurns() {
    if (turns) return *turns;
    turns = std::make_unique<ThreadTurns>(*this);
    // The loop's idle sleep lets the other script threads evaluate.
    eventLoop.idle = [this] {
        turns->blocking([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    };
    // A live script thread other than the waiting one may still settle what is awaited.
    eventLoop.othersMayPost = [this] { return turns->liveCount() > (ThreadTurns::onWorker() ? 1 : 0); };
    return *turns;
}

void initThreadModule(Interpreter& interp) {
    interp.startThreadTurns();
    ObjectBuilder(interp, Name("thread"))
        .function(Name("spawn"), [&interp](const std::vector<Value>& args) {
            if (args.empty()) return Value();
            Held function = interp.hold(args[0]);
            // Counted before the thread exists, so stopAll cannot find zero live threads while one
            // is still starting.
            interp.threadTurns()->threadStarted();
            try {
                std::thread([&interp, function]() mutable {
                    ThreadTurns::becomeWorker();
                    EvaluationState state;
                    state.currentEnv = interp.globalScope();
                    state.stackLimit = Interpreter::threadStackLimit();
                    // The spawning thread keeps its turn, so the function begins only once that
                    // turn is given away.
                    interp.threadTurns()->acquire(state);
                    SourceLocation location;
                    location.line = 1;
                    location.column = 1;
                    try {
                        interp.callFunction(function->get(), nullptr, 0, location);
                    } catch (const VeskException& exception) {
                        // Reported like an uncaught exception of the main program.
                        if (!interp.threadTurns()->stopping()) interp.reportUncaught(exception);
                    } catch (...) {
                        // assert and panic recorded their diagnostics already; the run goes on.
                    }
                    // Released while the turn is still held. After threadEnded the interpreter may
                    // be gone, so that call comes last.
                    function.reset();
                    interp.threadTurns()->leave();
                    interp.threadTurns()->threadEnded();
                }).detach();
            } catch (const std::system_error&) {
                // No thread will report its end, so the count is undone here; otherwise stopAll
                // would wait for ever.
                interp.threadTurns()->threadEnded();
                throw;
            }
            return Value();
        })
        .publish();
    interp.defineGlobal(Name("Channel"), interp.makeNative(Name("Channel"), [&interp](const std::vector<Value>&) {
        return makeChannel(interp);
    }));
}

} // namespace vesk
