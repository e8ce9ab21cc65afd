// The adapter's input: messages served in arrival order, some read ahead while an
// evaluation runs so that a request to stop, or the end of the input, is seen at once.
#include "editor/dap/DapServer.h"
#include "editor/protocol/JsonFields.h"
#include "editor/protocol/MessageParsing.h"

namespace vesk::dap {

namespace {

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

DapServer::Arrival DapServer::arrival(std::string& body) {
    Arrival taken;
    taken.stops = endsTheRun(body);
    taken.body = std::move(body);
    return taken;
}

bool DapServer::nextMessage(std::string& body) {
    Arrival next;
    bool readAhead = input && !input->ahead().empty();
    if (!input || !input->next(next))
        return false;
    if (readAhead && next.stops)
        --stopsPending;
    body = std::move(next.body);
    return true;
}

const char* DapServer::stopReason() {
    if (!input)
        return nullptr;
    size_t added = input->readArrived();
    const auto& ahead = input->ahead();
    for (size_t i = ahead.size() - added; i < ahead.size(); ++i)
        stopsPending += ahead[i].first.stops;
    if (stopsPending > 0)
        return EVALUATION_INTERRUPTED;
    if (input->ended())
        return EVALUATION_ABANDONED;
    return nullptr;
}

} // namespace vesk::dap
