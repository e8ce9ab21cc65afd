/*
 * Wraps a native HTTP response and a native HTTP request as script objects. Plain fields are
 * filled once from the native message, while the methods keep a shared pointer to it and read it
 * at call time. The response's setters write the native message first and then refresh the
 * matching fields, so both views agree after a call. The headers and cookies objects work on the
 * message's own lists, so they need no refresh. A large response body lives in a script String
 * instead of the native message until a body setter replaces it.
 */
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

// Builds the object in three steps: the fields, the reading methods, then the setters that need
// the object itself as receiver. The same function wraps any native response, so a body may
// already be present when it runs.
Value makeResponse(Interpreter& interp, std::shared_ptr<HttpResponse> response) {
    ObjectBuilder builder(interp, "Response");
    // While set, the native body lives in this String (moved there, not copied); a body setter
    // gives the native response its own body again.
    auto movedBody = std::make_shared<Held>();
    // Every read of the body through a method goes through here, because response->body is empty
    // while movedBody is set. It returns a reference, valid only until a body setter runs, so the
    // callers turn it into a String at once.
    auto currentBody = [response, movedBody]() -> const std::string& {
        return *movedBody ? (*movedBody)->get().asString() : response->body;
    };
    // A plain pointer, which by itself does not keep the object alive; the setters below rely on
    // their receiver for that.
    ClassInstanceObject* self = builder.object();
    builder.field("statusCode", Value::fromInt(response->statusCode));
    builder.field("statusText", native::makeString(interp, response->statusText));
    // The pointer addresses the header list but shares ownership of the whole response, so a
    // script may keep the headers object after dropping the response. A header set through either
    // one is seen by both.
    builder.field("headers", makeHttpHeaders(interp, std::shared_ptr<stdlib::HttpHeaders>(response, &response->headers)));
    builder.field("cookies",
                  makeResponseCookies(interp, std::shared_ptr<stdlib::HttpCookies>(response, &response->cookies)));
    // The limit is inclusive: a body of 65536 bytes is moved, one of 65535 bytes is copied and
    // stays in the native response too.
    if (response->body.size() >= LARGE_BODY) {
        Value body = native::makeString(interp, std::move(response->body));
        // A moved-from std::string has an unspecified value, so it is cleared to make the native
        // body definitely empty.
        response->body.clear();
        *movedBody = native::hold(interp, body);
        builder.field("body", body);
    } else {
        builder.field("body", native::makeString(interp, response->body));
    }
    // These read the native response on each call. getBody and text make their String from the
    // whole current body every time, even a large one, whereas the "body" field hands out the one
    // stored String.
    builder.function("getStatusCode", [response](const std::vector<Value>&) { return Value::fromInt(response->statusCode); })
        .function("getStatusText",
                  [response, &interp](const std::vector<Value>&) { return native::makeString(interp, response->statusText); })
        .function("getBody", [currentBody, &interp](const std::vector<Value>&) { return native::makeString(interp, currentBody()); })
        .function("text", [currentBody, &interp](const std::vector<Value>&) { return native::makeString(interp, currentBody()); })
        .function("getHeader",
                  [response, &interp](const std::vector<Value>& args) {
                      // Without a name the answer is empty text and the header list is not
                      // consulted.
                      return native::makeString(interp, args.empty() ? std::string() : response->headers.get(args[0].asString()));
                  })
        .function("getCookie", [response, &interp](const std::vector<Value>& args) {
            return native::makeString(interp, args.empty() ? std::string() : response->cookies.get(args[0].asString()));
        });
    // These return the object itself, so each keeps it alive (as its receiver) for as long as
    // the method can be called.
    Value selfValue(self);
    builder.field("status", native::makeNative(interp, 
                                "status",
                                [response, self, &interp](const std::vector<Value>& args) {
                                    if (!args.empty()) {
                                        // The object is rooted before makeString allocates the new
                                        // status text, since the field writes after it still need
                                        // the object.
                                        native::TempRoots roots(interp);
                                        roots.push(Value(self));
                                        // The native response changes first and both fields are
                                        // then read back from it, so statusText follows whatever
                                        // the call left there and not only the code passed in.
                                        response->status(NativeArgs::int32(args, 0));
                                        self->setField(Name("statusCode"), Value::fromInt(response->statusCode));
                                        self->setField(Name("statusText"), native::makeString(interp, response->statusText));
                                    }
                                    // The object is returned even when no argument was given and
                                    // nothing changed, so calls can be chained, as in
                                    // status(404).setHeader(name, value).
                                    return Value(self);
                                },
                                selfValue));
    builder.field("setHeader", native::makeNative(interp, 
                                   "setHeader",
                                   [response, self](const std::vector<Value>& args) {
                                       // With fewer than two arguments nothing is set, yet the
                                       // chain goes on. No field needs refreshing, because the
                                       // "headers" object works on this same list.
                                       if (args.size() >= 2) response->headers.set(args[0].asString(), args[1].asString());
                                       return Value(self);
                                   },
                                   selfValue));
    builder.field("setCookie", native::makeNative(interp, 
                                   "setCookie",
                                   [response, self, &interp](const std::vector<Value>& args) {
                                       // A cookie that cannot be sent makes setResponseCookie
                                       // throw, so the return below is not reached and the chain
                                       // ends there.
                                       if (args.size() >= 2)
                                           setResponseCookie(interp, response->cookies, args[0].asString(),
                                                             args[1].asString());
                                       return Value(self);
                                   },
                                   selfValue));
    // The body setters refresh the "body" field; the receiver keeps the object for that.
    auto bodySetter = [&](Name name, void (HttpResponse::*set)(const std::string&), const char* fallback) {
        std::string defaultBody = fallback;
        builder.field(name, native::makeNative(interp, 
                                name,
                                [response, movedBody, self, set, defaultBody, &interp](const std::vector<Value>& args) {
                                    // No copy is made here: the reference points at the closure's
                                    // default or at the argument's own text, which args keeps in
                                    // place for the whole call.
                                    const std::string& body = args.empty() ? defaultBody : args[0].asString();
                                    ((*response).*set)(body);
                                    // Dropping the held String makes currentBody fall back to
                                    // response->body, which the setter has just filled. If it
                                    // stayed set, getBody and text would go on returning the old
                                    // large body.
                                    movedBody->reset();
                                    native::TempRoots roots(interp);
                                    roots.push(Value(self));
                                    // The field takes the text that was passed in, while getBody
                                    // reads what the native setter stored. Unlike status, the body
                                    // setters return null and so do not chain.
                                    self->setField(Name("body"), native::makeString(interp, body));
                                    return Value();
                                },
                                selfValue));
    };
    bodySetter("send", &HttpResponse::send, "");
    bodySetter("json", &HttpResponse::json, "{}");
    bodySetter("html", &HttpResponse::html, "");
    return builder.value();
}

// Nothing here changes the request's plain fields after they are filled, so there is no refreshing
// and no need for a self pointer. The body is copied whatever its size, which leaves request->body
// intact for getBody.
Value makeRequest(Interpreter& interp, std::shared_ptr<HttpRequest> request) {
    ObjectBuilder builder(interp, "Request");
    builder.field("method", native::makeString(interp, request->method));
    builder.field("url", native::makeString(interp, request->url));
    builder.field("path", native::makeString(interp, request->path));
    builder.field("query", native::makeString(interp, request->query));
    builder.field("body", native::makeString(interp, request->body));
    builder.field("headers", makeHttpHeaders(interp, std::shared_ptr<stdlib::HttpHeaders>(request, &request->headers)));
    builder.field("cookies", makeHttpCookies(interp, std::shared_ptr<stdlib::HttpCookies>(request, &request->cookies)));
    // Takes a pointer to a string member, so one lambda serves all five getters: getPath, for
    // instance, ends up reading (*request).path. The inner closure copies the pointers because it
    // outlives this function's locals.
    auto getter = [&](Name name, std::string HttpRequest::*field) {
        builder.function(name, [request, field, &interp](const std::vector<Value>&) {
            return native::makeString(interp, (*request).*field);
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
                      return native::makeString(interp, args.empty() ? std::string() : request->headers.get(args[0].asString()));
                  })
        .function("hasHeader",
                  [request](const std::vector<Value>& args) {
                      // A missing name counts as "not there", tested before args[0] is touched.
                      return Value::fromBool(!args.empty() && request->headers.has(args[0].asString()));
                  })
        .function("getCookie",
                  [request, &interp](const std::vector<Value>& args) {
                      return native::makeString(interp, args.empty() ? std::string() : request->cookies.get(args[0].asString()));
                  })
        .function("hasCookie",
                  [request](const std::vector<Value>& args) {
                      return Value::fromBool(!args.empty() && request->cookies.has(args[0].asString()));
                  })
        .function("getParam",
                  [request, &interp](const std::vector<Value>& args) {
                      // As with getHeader and getCookie, a call without a name gives empty text.
                      return native::makeString(interp, args.empty() ? std::string() : request->getParam(args[0].asString()));
                  })
        .value();
}

} // namespace vesk
