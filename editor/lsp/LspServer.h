#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>

#include "editor/lsp/PositionEncoding.h"
#include "editor/protocol/MessageParsing.h"
#include "editor/protocol/SessionInput.h"
#include "stdlib/text/JsonValue.h"

namespace vesk::lsp {

// The language server: keeps the full text of every open document, re-checks a document
// whenever its text arrives and publishes the diagnostics, and answers completion, hover,
// document symbols, definition and formatting from the stored texts. One thread; messages are
// handled one by one in arrival order, and requests answered in that order. A document is
// checked only when no change of it (nor an open, save or close) has arrived behind the one
// being handled: during a burst of changes only the newest text is checked. A request for a
// method without a handler is answered with the error MethodNotFound; other notifications are
// ignored.
class LspServer {
public:
    // Document URI, exactly as the editor sent it, to the document's full current text.
    std::unordered_map<std::string, std::string> documents;
    std::ostream* out;
    bool running = true;
    // How position characters count on the wire; chosen by "initialize", UTF-16 before it.
    PositionEncoding positionEncoding = PositionEncoding::Utf16;

    LspServer();

    // Serves messages from `in` until end of input, a framing stop, "shutdown" or "exit".
    void run(std::istream& in, std::ostream& out);

    // One message body: parsed and dispatched. A body that is not a JSON object is dropped.
    void handleMessage(const std::string& body);

    // A message body as read: parsed, with the exact text of a string id.
    struct Incoming {
        stdlib::JsonValue message;
        editor::MessageFault fault = editor::MessageFault::None;
        // The id as its sender wrote it, when it is a string: the answer carries these very
        // bytes (a parsed id may not write back the same).
        std::optional<std::string> idText;
    };
    static Incoming readMessage(const std::string& body);
    void handleIncoming(const Incoming& incoming);

    stdlib::JsonValue handleRequest(const std::string& method, const stdlib::JsonValue& params,
                                    const stdlib::JsonValue& id);
    void handleNotification(const std::string& method, const stdlib::JsonValue& params);

    void openDocument(const std::string& uri, const std::string& text);
    void updateDocument(const std::string& uri, const std::string& text);
    void closeDocument(const std::string& uri);
    const std::string* getDocument(const std::string& uri) const;

    // Checks `text` as the document `uri` and sends its diagnostics.
    void publishDiagnostics(const std::string& uri, const std::string& text);

    void sendMessage(const stdlib::JsonValue& message);
    void sendResponse(const stdlib::JsonValue& id, const stdlib::JsonValue& result);
    void sendNotification(const std::string& method, const stdlib::JsonValue& params);
    void sendError(const stdlib::JsonValue& id, int code, const std::string& message);

private:
    // The exact text of the id of the request being answered (see Incoming).
    std::optional<std::string> requestIdText;
    // The session's input while `run` serves it.
    editor::MessageQueue<Incoming>* input = nullptr;

    // True when a message that has arrived behind the one being handled will publish the
    // diagnostics of `uri` anew (a change, open, save or close of it) before the session can
    // end: a check of its text (of `textBytes`) now would be thrown away.
    bool diagnosticsReplacedLater(const std::string& uri, size_t textBytes);

    void sendAnswer(const stdlib::JsonValue& id, const char* member, const stdlib::JsonValue& value);

    // The document named by the params' "textDocument"."uri"; null when absent or not stored.
    const std::string* requestedDocument(const stdlib::JsonValue& params, std::string* uri = nullptr) const;
};

} // namespace vesk::lsp
