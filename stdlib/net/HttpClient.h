#pragma once

#include "stdlib/net/HttpHeaders.h"
#include "stdlib/net/HttpResponse.h"

#include <string>

namespace vesk::stdlib {

// One HTTP/1.1 request per call over a fresh TCP connection, plain http only. Failures come
// back as responses: 502 "Failed to connect to <host>" when no connection is made (also for
// https, which sends nothing, and for an authority with user information), 502 when the
// server closes without a status line. Chunked response bodies are decoded.
class HttpClient {
public:
    HttpResponse request(const std::string& method, const std::string& url, const std::string& body,
                         const HttpHeaders& headers) const;
    HttpResponse get(const std::string& url) const { return request("GET", url, "", HttpHeaders()); }
    HttpResponse post(const std::string& url, const std::string& body, const HttpHeaders& headers) const {
        return request("POST", url, body, headers);
    }
    HttpResponse put(const std::string& url, const std::string& body, const HttpHeaders& headers) const {
        return request("PUT", url, body, headers);
    }
    HttpResponse deleteReq(const std::string& url, const HttpHeaders& headers) const {
        return request("DELETE", url, "", headers);
    }

    int timeoutMs = 10000;
    HttpHeaders defaultHeaders;
};

} // namespace vesk::stdlib
