/*
 * Builds the script objects for a parsed URL and for a list of query parameters. Each maker copies
 * its native argument into a shared_ptr captured by the method closures, so the copy lives as long
 * as they do and the caller's value may go away. Methods of one object therefore see each other's
 * changes, while the plain fields are filled once and do not follow them.
 */
#include "stdlib/net/bindings/UrlObjects.h"

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/net/Url.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

using stdlib::ParsedURL;
using stdlib::URLSearchParams;

Value makeUrl(Interpreter& interp, const ParsedURL& url) {
    auto copy = std::make_shared<ParsedURL>(url);
    ObjectBuilder builder(interp, "URL");
    builder.field("href", native::makeString(interp, url.href));
    builder.field("protocol", native::makeString(interp, url.protocol));
    builder.field("host", native::makeString(interp, url.host));
    builder.field("hostname", native::makeString(interp, url.hostname));
    builder.field("port", Value::fromInt(url.port));
    builder.field("pathname", native::makeString(interp, url.pathname));
    // Joins two parts, so a pathname "/a" with the search "?x=1" gives "/a?x=1".
    builder.field("path", native::makeString(interp, url.pathname + url.search));
    builder.field("search", native::makeString(interp, url.search));
    builder.field("query", native::makeString(interp, url.query));
    builder.field("hash", native::makeString(interp, url.hash));
    // The nested object copies the list again: a `set` made through it does not reach getParam or
    // toString of this URL, and setParam does not reach the nested object.
    builder.field("searchParams", makeURLSearchParams(interp, url.searchParams));
    return builder
        .function("getParam",
                  [copy, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return native::makeString(interp, std::string());
                      return native::makeString(interp, copy->searchParams.get(args[0].asString()));
                  })
        .function("setParam",
                  [copy](const std::vector<Value>& args) {
                      // Fewer than two arguments change nothing, and the script gets an empty
                      // Value either way. Fields such as `href` and `search` keep the text they
                      // were built with.
                      if (args.size() >= 2) copy->searchParams.set(args[0].asString(), args[1].asString());
                      return Value();
                  })
        .function("toString",
                  [copy, &interp](const std::vector<Value>&) { return native::makeString(interp, stdlib::Url::format(*copy)); })
        .value();
}

Value makeURLSearchParams(Interpreter& interp, const URLSearchParams& params) {
    auto list = std::make_shared<URLSearchParams>(params);
    return ObjectBuilder(interp, "URLSearchParams")
        .function("get",
                  [list, &interp](const std::vector<Value>& args) {
                      // A call without a name answers with the empty string and does not consult
                      // the list.
                      if (args.empty()) return native::makeString(interp, std::string());
                      return native::makeString(interp, list->get(args[0].asString()));
                  })
        .function("has",
                  [list](const std::vector<Value>& args) {
                      // The emptiness test has to come first because args[0] exists only after it;
                      // no argument gives false.
                      return Value::fromBool(!args.empty() && list->has(args[0].asString()));
                  })
        .function("set",
                  [list](const std::vector<Value>& args) {
                      if (args.size() >= 2) list->set(args[0].asString(), args[1].asString());
                      return Value();
                  })
        .function("delete",
                  [list](const std::vector<Value>& args) {
                      if (!args.empty()) list->deleteParam(args[0].asString());
                      return Value();
                  })
        .function("keys", [list, &interp](const std::vector<Value>&) { return ScriptArrays::fromTexts(interp, list->keys()); })
        .function("values",
                  [list, &interp](const std::vector<Value>&) { return ScriptArrays::fromTexts(interp, list->values()); })
        .function("toString", [list, &interp](const std::vector<Value>&) { return native::makeString(interp, list->toString()); })
        .value();
}

} // namespace vesk
