#include "stdlib/net/bindings/HttpObjects.h"

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

using stdlib::HttpRequest;
using stdlib::HttpResponse;

namespace {

// Received bodies at least this large are moved into the "body" String rather than copied.
constexpr size_t LARGE_BODY = 64 * 1024;

} // namespace

Value makeResponse(Interpreter& interp, std::shared_ptr<HttpResponse> response) {
    ObjectBuilder builder(interp, "Response");
    // While set, the native body lives in this String (moved there, not copied); a body setter
    // gives the native response its own body again.
    auto movedBody = std::make_shared<Held>();
    auto currentBody = [response, movedBody]() -> const std::string& {
        return *movedBody ? (*movedBody)->get().asString() : response->body;
    };
    ClassInstanceObject* self = builder.object();
    builder.field("statusCode", Value::fromInt(response->statusCode));
    builder.field("statusText", interp.makeString(response->statusText));
    builder.field("headers", makeHttpHeaders(interp, std::shared_ptr<stdlib::HttpHeaders>(response, &response->headers)));
    builder.field("cookies", makeHttpCookies(interp, std::shared_ptr<stdlib::HttpCookies>(response, &response->cookies)));
    if (response->body.size() >= LARGE_BODY) {
        Value body = interp.makeString(std::move(response->body));
        response->body.clear();
        *movedBody = interp.hold(body);
        builder.field("body", body);
    } else {
        builder.field("body", interp.makeString(response->body));
    }
    builder.function("getStatusCode", [response](const std::vector<Value>&) { return Value::fromInt(response->statusCode); })
        .function("getStatusText",
                  [response, &interp](const std::vector<Value>&) { return interp.makeString(response->statusText); })
        .function("getBody", [currentBody, &interp](const std::vector<Value>&) { return interp.makeString(currentBody()); })
        .function("text", [currentBody, &interp](const std::vector<Value>&) { return interp.makeString(currentBody()); })
        .function("getHeader",
                  [response, &interp](const std::vector<Value>& args) {
                      return interp.makeString(args.empty() ? std::string() : response->headers.get(args[0].asString()));
                  })
        .function("getCookie", [response, &interp](const std::vector<Value>& args) {
            return interp.makeString(args.empty() ? std::string() : response->cookies.get(args[0].asString()));
        });
    // These return the object itself, so each keeps it alive (as its receiver) for as long as
    // the method can be called.
    Value selfValue(self);
    builder.field("status", interp.makeNative(
                                "status",
                                [response, self, &interp](const std::vector<Value>& args) {
                                    if (!args.empty()) {
                                        Interpreter::TempRoots roots(interp);
                                        roots.push(Value(self));
                                        response->status(NativeArgs::int32(args, 0));
                                        self->setField(Name("statusCode"), Value::fromInt(response->statusCode));
                                        self->setField(Name("statusText"), interp.makeString(response->statusText));
                                    }
                                    return Value(self);
                                },
                                selfValue));
    builder.field("setHeader", interp.makeNative(
                                   "setHeader",
                                   [response, self](const std::vector<Value>& args) {
                                       if (args.size() >= 2) response->headers.set(args[0].asString(), args[1].asString());
                                       return Value(self);
                                   },
                                   selfValue));
    builder.field("setCookie", interp.makeNative(
                                   "setCookie",
                                   [response, self, &interp](const std::vector<Value>& args) {
                                       if (args.size() < 2) return Value(self);
                                       const std::string& name = args[0].asString();
                                       const std::string& value = args[1].asString();
                                       if (const char* refusal = stdlib::HttpCookies::setCookieRefusal(name, value))
                                           interp.throwError(std::string("setCookie: ") + refusal);
                                       response->cookies.set(name, value);
                                       return Value(self);
                                   },
                                   selfValue));
    // The body setters refresh the "body" field; the receiver keeps the object for that.
    auto bodySetter = [&](Name name, void (HttpResponse::*set)(const std::string&), const char* fallback) {
        std::string defaultBody = fallback;
        builder.field(name, interp.makeNative(
                                name,
                                [response, movedBody, self, set, defaultBody, &interp](const std::vector<Value>& args) {
                                    const std::string& body = args.empty() ? defaultBody : args[0].asString();
                                    ((*response).*set)(body);
                                    movedBody->reset();
                                    Interpreter::TempRoots roots(interp);
                                    roots.push(Value(self));
                                    self->setField(Name("body"), interp.makeString(body));
                                    return Value();
                                },
                                selfValue));
    };
    bodySetter("send", &HttpResponse::send, "");
    bodySetter("json", &HttpResponse::json, "{}");
    bodySetter("html", &HttpResponse::html, "");
    return builder.value();
}

Value makeRequest(Interpreter& interp, std::shared_ptr<HttpRequest> request) {
    ObjectBuilder builder(interp, "Request");
    builder.field("method", interp.makeString(request->method));
    builder.field("url", interp.makeString(request->url));
    builder.field("path", interp.makeString(request->path));
    builder.field("query", interp.makeString(request->query));
    builder.field("body", interp.makeString(request->body));
    builder.field("headers", makeHttpHeaders(interp, std::shared_ptr<stdlib::HttpHeaders>(request, &request->headers)));
    builder.field("cookies", makeHttpCookies(interp, std::shared_ptr<stdlib::HttpCookies>(request, &request->cookies)));
    auto getter = [&](Name name, std::string HttpRequest::*field) {
        builder.function(name, [request, field, &interp](const std::vector<Value>&) {
            return interp.makeString((*request).*field);
        });
    };
    getter("getMethod", &HttpRequest::method);
    getter("getUrl", &HttpRequest::url);
    getter("getPath", &HttpRequest::path);
    getter("getQuery", &HttpRequest::query);
    getter("getBody", &HttpRequest::body);
    return builder
        .function("getHeader",
                  [request, &interp](const std::vector<Value>& args) {
                      return interp.makeString(args.empty() ? std::string() : request->headers.get(args[0].asString()));
                  })
        .function("hasHeader",
                  [request](const std::vector<Value>& args) {
                      return Value::fromBool(!args.empty() && request->headers.has(args[0].asString()));
                  })
        .function("getCookie",
                  [request, &interp](const std::vector<Value>& args) {
                      return interp.makeString(args.empty() ? std::string() : request->cookies.get(args[0].asString()));
                  })
        .function("hasCookie",
                  [request](const std::vector<Value>& args) {
                      return Value::fromBool(!args.empty() && request->cookies.has(args[0].asString()));
                  })
        .function("getParam",
                  [request, &interp](const std::vector<Value>& args) {
                      return interp.makeString(args.empty() ? std::string() : request->getParam(args[0].asString()));
                  })
        .value();
}

} // namespace vesk
