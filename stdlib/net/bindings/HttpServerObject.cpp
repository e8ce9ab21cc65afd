#include "stdlib/net/bindings/HttpObjects.h"

#include "runtime/async/ServedEndpoint.h"
#include "runtime/async/ServingLoop.h"
#include "runtime/async/ThreadTurns.h"
#include "runtime/interpreter/NativeFailure.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

#include <iostream>

namespace vesk {

using stdlib::HttpServer;

namespace {

// What the serving loop sees of a script's server.
class ServedHttpServer final : public ServedEndpoint {
public:
    explicit ServedHttpServer(std::shared_ptr<HttpServer> server) : server(std::move(server)) {}
    bool isOpen() const override { return server->isOpen(); }
    bool serveNext(int timeoutMs) override { return server->handleNext(timeoutMs); }
    void close() override { server->close(); }

private:
    std::shared_ptr<HttpServer> server;
};

SourceLocation handlerLocation() {
    SourceLocation location;
    location.line = 1;
    location.column = 1;
    return location;
}

// Calls the script handler with a Request and a Response object; a returned future is awaited
// before the response goes out. A failure answers 500. A script exception the handler let out
// (or its future's rejection) is printed on standard error as an uncaught one is, and serving
// goes on. A runtime error the handler recorded
// also answers 500 and is printed at once, so the server goes on serving the others; the run
// still ends with status 1. A panic or a failed assertion is left for the serving loop, which
// stops on it.
stdlib::HttpHandler routeAdapter(Interpreter& interp, Value handler) {
    return [&interp, handler](const std::shared_ptr<stdlib::HttpRequest>& request,
                              const std::shared_ptr<stdlib::HttpResponse>& response) {
        std::shared_ptr<stdlib::HttpRequest> keep = request;
        uint64_t errorsBefore = native::diagnostics(interp).errorCount();
        try {
            native::TempRoots roots(interp);
            Value arguments[2];
            arguments[0] = roots.push(makeRequest(interp, keep));
            arguments[1] = roots.push(makeResponse(interp, response));
            Value result = roots.push(native::callFunction(interp, handler, arguments, 2, handlerLocation()));
            if (FutureObject* future = native::futureOf(result)) native::awaitFuture(interp, future);
        } catch (const ThreadStopped&) {
            throw;
        } catch (const NativeFailure& failure) {
            // A native the handler called failed (out of memory, a refused size): reported at
            // that call like the handler's runtime errors, unless the native recorded its own.
            // Either way it is answered and printed below, and serving goes on.
            if (native::diagnostics(interp).errorCount() == errorsBefore)
                native::diagnostics(interp).error("E9000", std::string("Runtime error: ") + failure.what(), failure.location);
        } catch (const VeskException& exception) {
            // The person running the server sees what went wrong and where; the peer does not.
            native::reportUncaught(interp, exception);
            response->status(500);
            response->send(std::string("500 Internal Server Error: ") + exception.what());
            return;
        } catch (const std::exception& failure) {
            response->status(500);
            response->send(std::string("500 Internal Server Error: ") + failure.what());
            return;
        } catch (...) {
            response->status(500);
            response->send("500 Internal Server Error");
            return;
        }
        if (native::diagnostics(interp).errorCount() == errorsBefore) return;
        // What the handler wrote may rest on the failed expression's null: none of it goes out.
        *response = stdlib::HttpResponse();
        response->status(500);
        response->send("500 Internal Server Error");
        native::diagnostics(interp).printNew(std::cout);
        std::cout.flush();
    };
}

} // namespace

Value makeHttpServer(Interpreter& interp, std::shared_ptr<HttpServer> server) {
    auto endpoint = std::make_shared<ServedHttpServer>(server);
    auto addRoute = [server, &interp](const std::string& method, const std::string& pattern, Value handler) {
        native::pin(interp, handler);
        server->route(method, pattern, routeAdapter(interp, handler));
    };
    auto shorthand = [addRoute](const char* verb) {
        std::string method = verb;
        return [addRoute, method](const std::vector<Value>& args) {
            if (args.size() >= 2) addRoute(method, args[0].asString(), args[1]);
            return Value();
        };
    };
    return ObjectBuilder(interp, "HttpServer")
        .function("get", shorthand("GET"))
        .function("post", shorthand("POST"))
        .function("put", shorthand("PUT"))
        .function("delete", shorthand("DELETE"))
        .function("route",
                  [addRoute](const std::vector<Value>& args) {
                      if (args.size() >= 3) addRoute(args[0].asString(), args[1].asString(), args[2]);
                      return Value();
                  })
        .function("listen",
                  [server, endpoint, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return Value::fromBool(false);
                      std::string host = "0.0.0.0";
                      int32_t port = 0;
                      Value callback;
                      if (args.size() == 1) {
                          port = NativeArgs::int32(args, 0);
                      } else if (args.size() == 2 && args[0].isString()) {
                          host = args[0].asString();
                          port = NativeArgs::int32(args, 1);
                      } else if (args.size() == 2) {
                          port = NativeArgs::int32(args, 0);
                          callback = args[1];
                      } else {
                          host = args[0].asString();
                          port = NativeArgs::int32(args, 1);
                          callback = args[2];
                      }
                      if (!server->listen(host, port)) return Value::fromBool(false);
                      native::eventLoop(interp).servedEndpoints.add(endpoint);
                      if (callback.isObject()) native::callFunction(interp, callback, nullptr, 0, handlerLocation());
                      return Value::fromBool(true);
                  })
        .function("handleNext",
                  [server](const std::vector<Value>& args) {
                      return Value::fromBool(server->handleNext(NativeArgs::int32(args, 0)));
                  })
        .function("serve",
                  [server](const std::vector<Value>&) {
                      while (server->isOpen() && !g_serverInterrupted.load()) server->handleNext(100);
                      return Value();
                  })
        .function("run",
                  [server](const std::vector<Value>&) {
                      while (server->isOpen() && !g_serverInterrupted.load()) server->handleNext(100);
                      return Value();
                  })
        .function("close",
                  [server](const std::vector<Value>&) {
                      server->close();
                      return Value();
                  })
        .function("port", [server](const std::vector<Value>&) { return Value::fromInt(server->port); })
        .function("isOpen", [server](const std::vector<Value>&) { return Value::fromBool(server->isOpen()); })
        .value();
}

} // namespace vesk
