#pragma once

#include "stdlib/net/FileBody.h"
#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpHeaders.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::stdlib {

// One HTTP response: what a route handler fills or what the client received.
class HttpResponse {
public:
    // Sets the code and its reason phrase ("OK" for codes without one of their own).
    void status(int32_t code);
    // Plain-text body; sets text/plain only when no Content-Type is set.
    void send(const std::string& text);
    void json(const std::string& text);
    void html(const std::string& text);
    // The file as the body, sent a piece at a time as the peer reads it; sets text/plain only
    // when no Content-Type is set.
    void sendFile(std::shared_ptr<FileBody> content);
    // Fills `response` from received text. False, leaving it unchanged, without a version word
    // and a numeric status code.
    static bool parse(const std::string& text, HttpResponse& response);
    // The same, taking the text over: its body bytes become the body without a copy.
    static bool parse(std::string&& text, HttpResponse& response);
    // The server's response text (Content-Length and "Connection: close" added when missing;
    // no body and no Content-Length where the status allows no body). A file body is not in
    // it: the writer sends `file` after the head.
    std::string toWireString() const;
    // The head alone, for writers that send the body separately.
    std::string headWireString() const;

    static const char* reasonPhrase(int32_t code);
    // A code an HTTP peer can read: 100 to 599.
    bool hasValidStatus() const { return statusCode >= 100 && statusCode <= 599; }
    // 1xx, 204 and 304 answers never carry a body.
    bool mayHaveBody() const { return statusCode >= 200 && statusCode != 204 && statusCode != 304; }

private:
    // Fills everything but the body, which it returns as a view into `text`.
    static bool parseHead(std::string_view text, HttpResponse& response, std::string_view& body);

public:

    int32_t statusCode = 200;
    std::string statusText = "OK";
    HttpHeaders headers;
    HttpCookies cookies;
    std::string body;
    // When set, the body: `body` is then empty.
    std::shared_ptr<FileBody> file;
};

} // namespace vesk::stdlib
