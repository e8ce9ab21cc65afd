/*
 * Builds the script objects for headers and cookies from one template. The script functions hold
 * the same native list the caller passed, so a change made by the script is seen by native code
 * holding that list, and the other way round. Cookies of a response differ in their set, which
 * goes through setResponseCookie and may throw before the list is changed.
 */
#include "stdlib/net/bindings/HttpObjects.h"

#include "runtime/native/ObjectBuilder.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

namespace {

// Headers and cookies have the same script face; only the list class, its delete and what its
// set may refuse differ.
template <typename List, void (List::*Delete)(const std::string&), bool ForResponse = false>
Value makeList(Interpreter& interp, Name className, std::shared_ptr<List> list) {
    return ObjectBuilder(interp, className)
        .function("get",
                  [list, &interp](const std::vector<Value>& args) {
                      // Without an argument get gives an empty text, while set with too few
                      // arguments does nothing and returns an empty Value.
                      return native::makeString(interp, args.empty() ? std::string() : list->get(args[0].asString()));
                  })
        .function("set",
                  [list, &interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return Value();
                      // Must be decided at compile time: setResponseCookie takes HttpCookies, so
                      // with a plain `if` the HttpHeaders instance would not compile.
                      if constexpr (ForResponse) setResponseCookie(interp, *list, args[0].asString(), args[1].asString());
                      else list->set(args[0].asString(), args[1].asString());
                      return Value();
                  })
        .function("has",
                  [list](const std::vector<Value>& args) {
                      return Value::fromBool(!args.empty() && list->has(args[0].asString()));
                  })
        .function("delete",
                  [list](const std::vector<Value>& args) {
                      // The two classes name their delete differently, hence the member pointer.
                      // It is applied to the raw pointer because shared_ptr has no `->*`.
                      if (!args.empty()) (list.get()->*Delete)(args[0].asString());
                      return Value();
                  })
        .function("keys", [list, &interp](const std::vector<Value>&) { return ScriptArrays::fromTexts(interp, list->keys()); })
        .value();
}

} // namespace

Value makeHttpHeaders(Interpreter& interp, std::shared_ptr<stdlib::HttpHeaders> headers) {
    return makeList<stdlib::HttpHeaders, &stdlib::HttpHeaders::deleteHeader>(interp, "HttpHeaders", std::move(headers));
}

Value makeHttpCookies(Interpreter& interp, std::shared_ptr<stdlib::HttpCookies> cookies) {
    // `ForResponse` stays false, so set stores the pair without asking setCookieRefusal.
    return makeList<stdlib::HttpCookies, &stdlib::HttpCookies::deleteCookie>(interp, "HttpCookies", std::move(cookies));
}

Value makeResponseCookies(Interpreter& interp, std::shared_ptr<stdlib::HttpCookies> cookies) {
    return makeList<stdlib::HttpCookies, &stdlib::HttpCookies::deleteCookie, true>(interp, "HttpCookies",
                                                                                  std::move(cookies));
}

void setResponseCookie(Interpreter& interp, stdlib::HttpCookies& cookies, const std::string& name,
                       const std::string& value) {
    // One message whichever way the script set it.
    if (const char* refusal = stdlib::HttpCookies::setCookieRefusal(name, value))
        native::throwError(interp, std::string("setCookie: ") + refusal);
    cookies.set(name, value);
}

} // namespace vesk
