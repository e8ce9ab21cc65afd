#pragma once

#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpHeaders.h"
#include "stdlib/net/URLSearchParams.h"

#include <string>
#include <unordered_map>

namespace vesk::stdlib {

// One HTTP request: what the server received or what the client is to send.
class HttpRequest {
public:
    // Route parameter, else query parameter, else "".
    std::string getParam(const std::string& name) const;
    // Fills `request` from received text (request line, header lines, body cut to its
    // Content-Length). False, leaving the request unchanged, without a method and a target;
    // false as well when a field line could be read in more than one way (folded, or with a
    // blank before its colon).
    static bool parse(const std::string& text, HttpRequest& request);
    // The client's request text; `host` is the Host value unless the headers hold one.
    std::string toWireString(const std::string& host) const;

    std::string method = "GET";
    std::string url = "/";
    std::string path = "/";
    std::string query;
    HttpHeaders headers;
    HttpCookies cookies;
    std::string body;
    std::unordered_map<std::string, std::string> params;
    URLSearchParams queryParams;
};

} // namespace vesk::stdlib
