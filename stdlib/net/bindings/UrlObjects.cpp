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
    builder.field("href", interp.makeString(url.href));
    builder.field("protocol", interp.makeString(url.protocol));
    builder.field("host", interp.makeString(url.host));
    builder.field("hostname", interp.makeString(url.hostname));
    builder.field("port", Value::fromInt(url.port));
    builder.field("pathname", interp.makeString(url.pathname));
    builder.field("path", interp.makeString(url.pathname + url.search));
    builder.field("search", interp.makeString(url.search));
    builder.field("query", interp.makeString(url.query));
    builder.field("hash", interp.makeString(url.hash));
    builder.field("searchParams", makeURLSearchParams(interp, url.searchParams));
    return builder
        .function("getParam",
                  [copy, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return interp.makeString(std::string());
                      return interp.makeString(copy->searchParams.get(args[0].asString()));
                  })
        .function("setParam",
                  [copy](const std::vector<Value>& args) {
                      if (args.size() >= 2) copy->searchParams.set(args[0].asString(), args[1].asString());
                      return Value();
                  })
        .function("toString",
                  [copy, &interp](const std::vector<Value>&) { return interp.makeString(stdlib::Url::format(*copy)); })
        .value();
}

Value makeURLSearchParams(Interpreter& interp, const URLSearchParams& params) {
    auto list = std::make_shared<URLSearchParams>(params);
    return ObjectBuilder(interp, "URLSearchParams")
        .function("get",
                  [list, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return interp.makeString(std::string());
                      return interp.makeString(list->get(args[0].asString()));
                  })
        .function("has",
                  [list](const std::vector<Value>& args) {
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
        .function("toString", [list, &interp](const std::vector<Value>&) { return interp.makeString(list->toString()); })
        .value();
}

} // namespace vesk
