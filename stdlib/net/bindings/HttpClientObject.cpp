/*
 * Gives scripts an HTTP client object whose methods all share one native client. setTimeout and
 * setHeader change that client, and each request works on a copy taken as it starts, so a change
 * made during a request counts from the next one on. The request methods differ only in verb,
 * place of the URL and use of a body, and all end in oneShotRequest.
 */
#include "stdlib/net/bindings/HttpObjects.h"
#include "stdlib/net/bindings/HttpRequests.h"

#include "runtime/native/BlockingCall.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

using stdlib::HttpClient;

Value oneShotRequest(Interpreter& interp, const HttpClient& client, const std::string& method,
                     const std::vector<Value>& args, size_t urlIndex, bool withBody) {
    // The body follows the URL: for request(method, url, body) `urlIndex` is 1 and the body is
    // argument 2. Without a URL nothing is sent.
    if (args.size() <= urlIndex) return Value();
    // Copies: the request runs without the turn, while other threads may change the client.
    std::string url = args[urlIndex].asString();
    std::string body = withBody ? NativeArgs::text(args, urlIndex + 1) : std::string();
    std::string verb = method;
    HttpClient settings = client;
    auto response = std::make_shared<stdlib::HttpResponse>(
        blockingCall(interp, [&] { return settings.request(verb, url, body, stdlib::HttpHeaders()); }));
    return makeResponse(interp, std::move(response));
}

Value makeHttpClient(Interpreter& interp, std::shared_ptr<HttpClient> client) {
    auto method = [&](const char* verb, bool withBody) {
        std::string fixed = verb;
        // These functions outlive makeHttpClient, so they own the client pointer and the verb;
        // only `method` itself may capture by reference.
        return [client, fixed, withBody, &interp](const std::vector<Value>& args) {
            return oneShotRequest(interp, *client, fixed, args, 0, withBody);
        };
    };
    return ObjectBuilder(interp, "HttpClient")
        .function("get", method("GET", false))
        .function("post", method("POST", true))
        .function("put", method("PUT", true))
        .function("delete", method("DELETE", false))
        .function("request",
                  [client, &interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return Value();
                      // The script's method text is passed on as given.
                      return oneShotRequest(interp, *client, args[0].asString(), args, 1, true);
                  })
        .function("setTimeout",
                  [client](const std::vector<Value>& args) {
                      if (!args.empty()) client->timeoutMs = NativeArgs::int32(args, 0);
                      return Value();
                  })
        .function("setHeader",
                  [client](const std::vector<Value>& args) {
                      if (args.size() >= 2) client->defaultHeaders.set(args[0].asString(), args[1].asString());
                      return Value();
                  })
        .value();
}

} // namespace vesk
