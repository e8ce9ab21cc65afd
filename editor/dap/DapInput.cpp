// The adapter's input: messages served in arrival order, some read ahead while an
// evaluation runs so that a request to stop is seen at once.
#include <poll.h>

#include "editor/dap/DapServer.h"
#include "editor/protocol/FrameReader.h"
#include "editor/protocol/JsonFields.h"
#include "editor/protocol/MessageParsing.h"

namespace vesk::dap {

namespace {

constexpr size_t MAX_READ_AHEAD_BYTES = size_t(64) << 20;

// A request that ends the session (disconnect) or the program (terminate).
bool endsTheRun(const std::string& body) {
    editor::MessageFault fault = editor::MessageFault::None;
    stdlib::JsonValue message = editor::parseMessage(body, fault);
    if (message.type != stdlib::JsonType::Object || editor::getStringField(message, "type", "") != "request")
        return false;
    std::string command = editor::getStringField(message, "command", "");
    return command == "disconnect" || command == "terminate";
}

} // namespace

bool DapServer::nextMessage(std::string& body) {
    if (!input.pending.empty()) {
        auto& [text, stop] = input.pending.front();
        body = std::move(text);
        input.pendingBytes -= body.size();
        if (stop)
            --input.stopsPending;
        input.pending.pop_front();
        return true;
    }
    if (input.ended || !input.frames)
        return false;
    if (input.frames->next(body))
        return true;
    input.ended = true;
    return false;
}

bool DapServer::inputWaiting() const {
    if (input.ended || !input.stream)
        return false;
    if (input.stream->rdbuf()->in_avail() > 0)
        return true;
    if (input.descriptor < 0)
        return false;
    struct pollfd ready = {input.descriptor, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && ready.revents != 0;
}

bool DapServer::takeArrivedMessages() {
    // A message begun is read whole: editors send each one in one piece. A peer that sends
    // more than editors do while one evaluation runs waits in the pipe instead of in memory.
    while (input.pendingBytes < MAX_READ_AHEAD_BYTES && inputWaiting()) {
        std::string body;
        if (!input.frames->next(body)) {
            input.ended = true;
            break;
        }
        bool stop = endsTheRun(body);
        input.pendingBytes += body.size();
        input.pending.emplace_back(std::move(body), stop);
        if (stop)
            ++input.stopsPending;
    }
    return input.stopsPending > 0;
}

} // namespace vesk::dap
