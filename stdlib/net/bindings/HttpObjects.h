#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/net/HttpClient.h"
#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpHeaders.h"
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpResponse.h"
#include "stdlib/net/HttpServer.h"

#include <memory>

namespace vesk {

// The script faces of the HTTP classes. A list pointer may share ownership of the message
// that holds the list (an aliasing shared_ptr).
Value makeHttpHeaders(Interpreter& interp, std::shared_ptr<stdlib::HttpHeaders> headers);
Value makeHttpCookies(Interpreter& interp, std::shared_ptr<stdlib::HttpCookies> cookies);
// The cookies a response sets: its "set" refuses what no Set-Cookie line can carry, as the
// response's setCookie does.
Value makeResponseCookies(Interpreter& interp, std::shared_ptr<stdlib::HttpCookies> cookies);
// Sets a cookie of a response, or throws the script error that says why it cannot be sent.
void setResponseCookie(Interpreter& interp, stdlib::HttpCookies& cookies, const std::string& name,
                       const std::string& value);
Value makeResponse(Interpreter& interp, std::shared_ptr<stdlib::HttpResponse> response);
Value makeRequest(Interpreter& interp, std::shared_ptr<stdlib::HttpRequest> request);
Value makeHttpClient(Interpreter& interp, std::shared_ptr<stdlib::HttpClient> client);
Value makeHttpServer(Interpreter& interp, std::shared_ptr<stdlib::HttpServer> server);

} // namespace vesk
