/*
 * Runs a language server session: messages are parsed by readMessage as they come off the input
 * queue, then handleIncoming sorts them into requests, notifications and messages to reject or
 * drop. Notifications fill and empty the map of document texts, and requests read from it. The
 * encoding chosen by "initialize" governs how later positions and diagnostics are counted. A check
 * of a changed text is skipped when the queue already holds a message that will publish for the
 * same document. Answers and notifications go out through sendAnswer and sendMessage to the
 * current output stream.
 */
#include "editor/lsp/LspServer.h"

#include <exception>
#include <iostream>

#include "editor/lsp/Completion.h"
#include "editor/lsp/Diagnostics.h"
#include "editor/lsp/DocumentLimits.h"
#include "editor/lsp/Hover.h"
#include "editor/lsp/Navigation.h"
#include "editor/lsp/PositionConverter.h"
#include "editor/protocol/MessageLoop.h"
#include "editor/protocol/FrameWriter.h"
#include "editor/protocol/JsonFields.h"
#include "editor/protocol/MessageParsing.h"
#include "frontend/Utf8.h"

namespace vesk::lsp {

using editor::getField;
using editor::getInt32Field;
using editor::getStringField;
using editor::makeBool;
using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonType;
using stdlib::JsonValue;

namespace {

// JSON-RPC error codes.
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;

// Must agree with the branches of handleRequest. A method handled there but absent here is refused
// by handleIncoming with METHOD_NOT_FOUND; one listed here without a branch there would be
// answered with null.
constexpr const char* REQUEST_METHODS[] = {"initialize",
                                           "shutdown",
                                           "textDocument/formatting",
                                           "textDocument/documentSymbol",
                                           "textDocument/completion",
                                           "textDocument/hover",
                                           "textDocument/definition"};

bool hasHandler(const std::string& method) {
    for (const char* known : REQUEST_METHODS)
        if (method == known)
            return true;
    return false;
}

// What the client is told here binds the handlers below. A "change" of 1 asks for full-text
// synchronization, and handleNotification depends on it when it stores the text of a change as the
// whole document. The encoding must be the one kept in positionEncoding.
JsonValue capabilities(PositionEncoding encoding) {
    JsonValue triggers = JsonValue::makeArray({makeStringVal(".")});
    return makeObject({
        {"capabilities",
         makeObject({{"positionEncoding", makeStringVal(positionEncodingName(encoding))},
                     {"textDocumentSync", makeObject({{"openClose", makeBool(true)},
                                                      {"change", makeNumber(1)},
                                                      {"save", makeObject({{"includeText", makeBool(true)}})}})},
                     {"completionProvider",
                      makeObject({{"triggerCharacters", std::move(triggers)}, {"resolveProvider", makeBool(false)}})},
                     {"hoverProvider", makeBool(true)},
                     {"definitionProvider", makeBool(true)},
                     {"documentSymbolProvider", makeBool(true)},
                     {"documentFormattingProvider", makeBool(true)}})},
        {"serverInfo", makeObject({{"name", makeStringVal("Vesk Language Server")}, {"version", makeStringVal("1.1.0")}})},
    });
}

// What a request answers when it has nothing: the list-valued methods an empty list, the
// others null. Also the answer when a handler fails.
JsonValue emptyResult(const std::string& method) {
    if (method == "textDocument/completion" || method == "textDocument/formatting" ||
        method == "textDocument/documentSymbol")
        return JsonValue::makeArray({});
    return JsonValue();
}

// How long to wait, before checking a text of `bytes`, for a change of it that is already on
// its way: an editor takes a few milliseconds to write out each change of a large document, so
// without the wait every change of a burst would be checked. About a twentieth of what the
// check costs (some 200 ms a MiB), so a lone change's diagnostics are at most that much later;
// a document too large to check costs nothing to "check".
int checkGraceMilliseconds(size_t bytes) {
    constexpr size_t MILLISECONDS_AT_LIMIT = 20;
    if (bytes > MAX_CHECKED_DOCUMENT_BYTES)
        return 0;
    // Multiplies before dividing, since dividing first would give 0 for any size below the limit.
    // A text of half the limit waits 10 ms, one at the limit 20 ms, and one smaller than a
    // twentieth of the limit does not wait.
    return int(bytes * MILLISECONDS_AT_LIMIT / MAX_CHECKED_DOCUMENT_BYTES);
}

// The cursor as the client counts it; handleRequest turns `character` into a byte offset before a
// handler sees it.
struct CursorParams {
    int line = 0;
    int character = 0;
};

// "position"."line" and "character"; false when the params carry no "position".
bool readPosition(const JsonValue& params, CursorParams& cursor) {
    const JsonValue* position = getField(params, "position");
    if (!position)
        return false;
    cursor.line = getInt32Field(*position, "line", 0);
    cursor.character = getInt32Field(*position, "character", 0);
    return true;
}

} // namespace

// Starts on standard output, so messages passed to handleMessage without a `run` have somewhere to
// answer.
LspServer::LspServer() : out(&std::cout) {}

// Points the server at `output`, which stays its stream after the return. Setting `running` again
// lets a server that was stopped by "shutdown" or "exit" serve another session.
void LspServer::run(std::istream& in, std::ostream& output) {
    out = &output;
    running = true;
    // Messages are parsed as the queue reads them, so diagnosticsReplacedLater can inspect waiting
    // ones without parsing them itself.
    editor::MessageQueue<Incoming> queue(in, [](std::string& body) { return readMessage(body); });
    input = &queue;
    editor::serveEach<Incoming>([&queue](Incoming& next) { return queue.next(next); }, running,
                                [this](const Incoming& incoming) { handleIncoming(incoming); });
    // The queue is a local of this function, so the pointer must not outlast it. Null also tells
    // diagnosticsReplacedLater that there is no input to look ahead in.
    input = nullptr;
}

void LspServer::handleMessage(const std::string& body) { handleIncoming(readMessage(body)); }

// Static because it also runs for messages that are still waiting: it must not touch the state of
// the server, which belongs to the message being handled.
LspServer::Incoming LspServer::readMessage(const std::string& body) {
    Incoming incoming;
    incoming.message = editor::parseMessage(body, incoming.fault);
    const JsonValue* id = getField(incoming.message, "id");
    if (id && id->type == JsonType::String) {
        // Kept only when it reads as the id the parse gave (a repeated "id" member would not)
        // and is UTF-8: raw bytes that are not go back as U+FFFD like every other text.
        std::optional<std::string> text = editor::memberText(body, "id");
        // A separate fault, so that rereading the id does not overwrite the fault of the whole
        // message.
        editor::MessageFault idFault = editor::MessageFault::None;
        JsonValue reread = text ? editor::parseMessage(*text, idFault) : JsonValue();
        if (reread.type == JsonType::String && reread.stringValue == id->stringValue && isValidUtf8(*text))
            incoming.idText = std::move(text);
    }
    return incoming;
}

// The order of the tests decides which messages get an answer. A message with an id gets one,
// unless it is itself an answer from the client; a message without an id gets none, apart from the
// too-deep case.
void LspServer::handleIncoming(const Incoming& incoming) {
    // Set anew for each message, also to empty, so an answer cannot carry the id text of an
    // earlier request.
    requestIdText = incoming.idText;
    const editor::MessageFault fault = incoming.fault;
    const JsonValue& message = incoming.message;
    if (message.type != JsonType::Object) {
        // Too deep to tell what it is: the sender may wait for an answer, and none can name it.
        if (fault == editor::MessageFault::TooDeep)
            sendError(JsonValue(), INVALID_REQUEST, editor::describeFault(fault, "message"));
        return;
    }
    const JsonValue* methodField = getField(message, "method");
    std::string method = getStringField(message, "method", "");
    const JsonValue* id = getField(message, "id");
    const JsonValue* given = getField(message, "params");
    JsonValue emptyParams = makeObject();
    const JsonValue& params = given ? *given : emptyParams;
    // Must precede the tests below: such a message has an id and no method, and would otherwise be
    // answered with an error.
    if (id && !methodField && (getField(message, "result") || getField(message, "error")))
        return; // the client's answer to a request; this server sends none, so nothing waits for it
    if (fault != editor::MessageFault::None) {
        if (id)
            sendError(*id, INVALID_REQUEST, editor::describeFault(fault, "message"));
        return;
    }
    if (id && (!methodField || methodField->type != JsonType::String)) {
        sendError(*id, INVALID_REQUEST, "a request needs a method name");
        return;
    }
    // Tested before dispatch because handleRequest would return null for an unknown method, which
    // the client could not tell from a valid empty result.
    if (id && !hasHandler(method)) {
        sendError(*id, METHOD_NOT_FOUND, "method not found: " + method);
        return;
    }
    if (id) {
        JsonValue result;
        try {
            result = handleRequest(method, params, *id);
        } catch (...) {
            // A failing handler must not end the session: the request still gets its one answer.
            result = emptyResult(method);
        }
        // Sent outside the try, so an exception while writing does not lead to a second answer for
        // the same id.
        sendResponse(*id, result);
    } else {
        // A notification has no answer that could report a failure, so the session just goes on.
        // Work done before the exception stays: openDocument stores the text before it checks it,
        // so later requests see the new text.
        try {
            handleNotification(method, params);
        } catch (...) {
        }
    }
}

// The result points into `documents` and holds until that document is closed. `uri` is filled in
// even when the document is not stored, but left alone when the params have no "textDocument".
const std::string* LspServer::requestedDocument(const JsonValue& params, std::string* uri) const {
    const JsonValue* textDocument = getField(params, "textDocument");
    if (!textDocument)
        return nullptr;
    std::string name = getStringField(*textDocument, "uri", "");
    const std::string* text = getDocument(name);
    if (uri)
        *uri = std::move(name);
    return text;
}

JsonValue LspServer::handleRequest(const std::string& method, const JsonValue& params, const JsonValue&) {
    if (method == "initialize") {
        // Stored before the capabilities are built, so the announced encoding is the one used for
        // later conversions.
        positionEncoding = negotiatePositionEncoding(params);
        return capabilities(positionEncoding);
    }
    if (method == "shutdown") {
        // Ends the loop after this message; handleIncoming still sends the null result once this
        // returns.
        running = false;
        return JsonValue();
    }
    bool formatting = method == "textDocument/formatting";
    bool symbols = method == "textDocument/documentSymbol";
    bool completion = method == "textDocument/completion";
    bool hover = method == "textDocument/hover";
    bool definition = method == "textDocument/definition";
    if (!(formatting || symbols || completion || hover || definition))
        return JsonValue();

    std::string uri;
    const std::string* text = requestedDocument(params, &uri);
    CursorParams cursor;
    bool needsPosition = completion || hover || definition;
    // The position is read just for the three methods that need one. A missing document or
    // position gives the method's empty result, not an error.
    if (!text || (needsPosition && !readPosition(params, cursor)))
        return emptyResult(method);
    if ((formatting || symbols) && !isCheckable(*text))
        return emptyResult(method);
    if (formatting)
        return formattingEdits(*text);
    if (symbols)
        return documentSymbols(*text, uri);
    // The handlers work in byte offsets within the line, as the front end does.
    PositionConverter positions(*text, positionEncoding);
    // In UTF-16, character 1 of the line "é=1" becomes byte 2, because é takes two bytes but one
    // unit.
    int character = int(positions.toBytes(cursor.line, cursor.character));
    if (completion)
        return completionItems(*text, uri, cursor.line, character);
    if (hover)
        return hoverResult(*text, uri, cursor.line, character);
    // Gets the converter as well, since its answer holds positions that must go back in the
    // client's encoding.
    return definitionResult(*text, uri, cursor.line, character, positions);
}

void LspServer::handleNotification(const std::string& method, const JsonValue& params) {
    if (method == "exit") {
        running = false;
        return;
    }
    bool open = method == "textDocument/didOpen", change = method == "textDocument/didChange";
    bool save = method == "textDocument/didSave", close = method == "textDocument/didClose";
    if (!(open || change || save || close))
        return;
    const JsonValue* textDocument = getField(params, "textDocument");
    if (!textDocument)
        return;
    std::string uri = getStringField(*textDocument, "uri", "");
    if (open) {
        openDocument(uri, getStringField(*textDocument, "text", ""));
    } else if (change) {
        const JsonValue* changes = getField(params, "contentChanges");
        // A change without entries leaves the stored text and the published diagnostics as they
        // are.
        if (!changes || changes->type != JsonType::Array || changes->arrayValue.empty())
            return;
        // Under full-text synchronization each entry holds a whole document, so the last one is
        // the final state and earlier ones can be skipped.
        updateDocument(uri, getStringField(changes->arrayValue.back(), "text", ""));
    } else if (save) {
        const std::string* text = getDocument(uri);
        if (text && !diagnosticsReplacedLater(uri, text->size()))
            publishDiagnostics(uri, *text);
    } else {
        closeDocument(uri);
    }
}

// Serves changes as well as opens, through updateDocument. The text is stored before the look
// ahead, so a request that follows sees it even when the check is skipped. An unknown URI gets a
// new entry.
void LspServer::openDocument(const std::string& uri, const std::string& text) {
    std::string& stored = documents[uri];
    stored = text;
    if (!diagnosticsReplacedLater(uri, stored.size()))
        publishDiagnostics(uri, stored);
}

// Scans the waiting messages in arrival order and stops at the first that settles the matter. With
// a second change of `uri` waiting the result is true; with a "shutdown" ahead of that change it
// is false, because the change would not be handled and this check is the last.
bool LspServer::diagnosticsReplacedLater(const std::string& uri, size_t textBytes) {
    if (!input)
        return false;
    // Comes before the scan, so that changes arriving during the wait are seen too.
    input->readArrived(checkGraceMilliseconds(textBytes));
    // Mirrors the dispatch: only what is handled as a document notification publishes.
    for (const auto& [incoming, size] : input->ahead()) {
        const JsonValue& message = incoming.message;
        if (message.type != JsonType::Object || incoming.fault != editor::MessageFault::None)
            continue;
        std::string method = getStringField(message, "method", "");
        // A message with an id is handled as a request whatever its method says, and requests
        // publish no diagnostics. Of these, just "shutdown" matters here.
        if (getField(message, "id")) {
            if (method == "shutdown")
                return false; // nothing after it is read
            continue;
        }
        if (method == "exit")
            return false;
        bool change = method == "textDocument/didChange";
        if (!change && method != "textDocument/didOpen" && method != "textDocument/didSave" &&
            method != "textDocument/didClose")
            continue;
        const JsonValue* params = getField(message, "params");
        const JsonValue* textDocument = params ? getField(*params, "textDocument") : nullptr;
        if (!textDocument || getStringField(*textDocument, "uri", "") != uri)
            continue;
        if (change) {
            const JsonValue* changes = getField(*params, "contentChanges");
            if (!changes || changes->type != JsonType::Array || changes->arrayValue.empty())
                continue; // changes nothing
        }
        return true;
    }
    return false;
}

void LspServer::updateDocument(const std::string& uri, const std::string& text) { openDocument(uri, text); }

void LspServer::closeDocument(const std::string& uri) {
    documents.erase(uri);
    // The empty list makes the editor clear the diagnostics it still shows for the document.
    sendNotification("textDocument/publishDiagnostics",
                     makeObject({{"uri", makeStringVal(uri)}, {"diagnostics", JsonValue::makeArray({})}}));
}

// Null means not stored; an open document without text gives a pointer to an empty string. Adding
// other documents does not invalidate the pointer, but closing this one does.
const std::string* LspServer::getDocument(const std::string& uri) const {
    auto found = documents.find(uri);
    return found == documents.end() ? nullptr : &found->second;
}

void LspServer::publishDiagnostics(const std::string& uri, const std::string& text) {
    sendNotification("textDocument/publishDiagnostics", diagnosticsParams(uri, text, positionEncoding));
}

void LspServer::sendMessage(const JsonValue& message) {
    if (out)
        editor::writeMessage(*out, message);
}

void LspServer::sendAnswer(const JsonValue& id, const char* member, const JsonValue& value) {
    if (requestIdText && id.type == JsonType::String) {
        if (out)
            editor::writeAnswer(*out, *requestIdText, member, value);
        return;
    }
    sendMessage(makeObject({{"jsonrpc", makeStringVal("2.0")}, {"id", id}, {member, value}}));
}

void LspServer::sendResponse(const JsonValue& id, const JsonValue& result) { sendAnswer(id, "result", result); }

void LspServer::sendNotification(const std::string& method, const JsonValue& params) {
    sendMessage(makeObject({{"jsonrpc", makeStringVal("2.0")}, {"method", makeStringVal(method)}, {"params", params}}));
}

void LspServer::sendError(const JsonValue& id, int code, const std::string& message) {
    sendAnswer(id, "error", makeObject({{"code", makeNumber(code)}, {"message", makeStringVal(message)}}));
}

} // namespace vesk::lsp
