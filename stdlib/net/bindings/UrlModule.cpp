/*
 * Publishes the script object `url`, whose functions pass script arguments to the native URL code
 * and wrap the results as script values. The text functions share one adapter, while `parse` and
 * `searchParams` hand a native value to the object makers.
 */
#include "stdlib/net/bindings/NetBindings.h"
#include "stdlib/net/bindings/UrlObjects.h"

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/net/Url.h"

namespace vesk {

namespace {

// A module text function: the operation on the first argument's text, "" without one.
NativeBody textFunction(Interpreter& interp, std::string (*operation)(const std::string&)) {
    // The body keeps a reference to the interpreter, which must therefore outlive the function
    // built here.
    return [&interp, operation](const std::vector<Value>& args) {
        return native::makeString(interp, args.empty() ? std::string() : operation(args[0].asString()));
    };
}

} // namespace

void initUrlModule(Interpreter& interp) {
    using stdlib::Url;
    ObjectBuilder(interp, "url")
        .function("parse",
                  [&interp](const std::vector<Value>& args) {
                      // Without an argument the object wraps a default ParsedURL and the parser is
                      // not run.
                      return makeUrl(interp, args.empty() ? stdlib::ParsedURL() : Url::parse(args[0].asString()));
                  })
        .function("encode", textFunction(interp, &Url::encode))
        .function("decode", textFunction(interp, &Url::decode))
        .function("encodeURI", textFunction(interp, &Url::encodeURI))
        .function("decodeURI", textFunction(interp, &Url::decodeURI))
        .function("searchParams",
                  [&interp](const std::vector<Value>& args) {
                      return makeURLSearchParams(interp, stdlib::URLSearchParams(NativeArgs::text(args, 0)));
                  })
        .publish();
}

} // namespace vesk
