/*
 * Publishes the script module "http": makers for client, server, headers and cookies objects,
 * request functions that return the response, and background ones that return a Future. The first
 * kind goes through oneShotRequest with a new client, so no setting carries over from one call to
 * the next; the second goes through startBackground to backgroundRequest. Missing arguments give
 * an empty Value from the first kind and a rejected Future from the second.
 */
#include "stdlib/net/bindings/HttpObjects.h"
#include "stdlib/net/bindings/HttpRequests.h"
#include "stdlib/net/bindings/NetBindings.h"

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

namespace {

// A module request function: a fresh client (10 s, no default headers) per call.
NativeBody requestFunction(Interpreter& interp, const char* verb, bool withBody) {
    std::string method = verb;
    // The returned function owns its copy of the verb but only refers to the interpreter, which
    // must outlive it.
    return [&interp, method, withBody](const std::vector<Value>& args) {
        return oneShotRequest(interp, stdlib::HttpClient(), method, args, 0, withBody);
    };
}

// A background request's foreground half: without a URL the future is rejected at once.
Value startBackground(Interpreter& interp, const char* name, std::string method, const std::vector<Value>& args,
                      size_t bodyIndex) {
    if (args.empty()) {
        // The error travels in a Future, so a script handles a missing URL in the same place as a
        // failed request.
        FutureObject* future = native::newFuture(interp);
        native::TempRoots roots(interp);
        roots.push(Value(future));
        // Rooted as soon as it is made, so that it stays reachable while reject runs.
        Value error = roots.push(native::createError(interp, std::string("URL required for http.") + name, "Error"));
        future->reject(error, &native::eventLoop(interp), {});
        return native::makeFuture(interp, future);
    }
    return backgroundRequest(interp, std::move(method), args[0].asString(), NativeArgs::text(args, bodyIndex));
}

} // namespace

void initHttpModule(Interpreter& interp) {
    ObjectBuilder(interp, "http")
        .function("client",
                  [&interp](const std::vector<Value>&) {
                      return makeHttpClient(interp, std::make_shared<stdlib::HttpClient>());
                  })
        .function("server",
                  [&interp](const std::vector<Value>&) {
                      return makeHttpServer(interp, std::make_shared<stdlib::HttpServer>());
                  })
        .function("headers",
                  [&interp](const std::vector<Value>&) {
                      return makeHttpHeaders(interp, std::make_shared<stdlib::HttpHeaders>());
                  })
        .function("cookies",
                  [&interp](const std::vector<Value>&) {
                      // The plain cookie list, whose set refuses nothing, unlike that of
                      // makeResponseCookies.
                      return makeHttpCookies(interp, std::make_shared<stdlib::HttpCookies>());
                  })
        .function("get", requestFunction(interp, "GET", false))
        .function("post", requestFunction(interp, "POST", true))
        .function("put", requestFunction(interp, "PUT", true))
        .function("delete", requestFunction(interp, "DELETE", false))
        .function("request",
                  [&interp](const std::vector<Value>& args) {
                      // The method comes first and the URL second, so both are required; the body
                      // is optional.
                      if (args.size() < 2) return Value();
                      return oneShotRequest(interp, stdlib::HttpClient(), args[0].asString(), args, 1, true);
                  })
        .function("getAsync",
                  [&interp](const std::vector<Value>& args) {
                      // args.size() is one past the last argument, so nothing the script passed
                      // can be taken for a body.
                      return startBackground(interp, "getAsync", "GET", args, args.size());
                  })
        .function("postAsync",
                  [&interp](const std::vector<Value>& args) { return startBackground(interp, "postAsync", "POST", args, 1); })
        .function("fetch",
                  [&interp](const std::vector<Value>& args) {
                      // Here the URL comes first, unlike in request: fetch(url) is a GET, and
                      // fetch(url, "PUT", "x") sends "x" from index 2.
                      std::string method = args.size() > 1 ? args[1].asString() : std::string("GET");
                      return startBackground(interp, "fetch", std::move(method), args, 2);
                  })
        .publish();
}

} // namespace vesk
