#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/net/ParsedURL.h"

namespace vesk {

// A "URL" object: snapshot fields plus getParam/setParam/toString over one shared native copy.
Value makeUrl(Interpreter& interp, const stdlib::ParsedURL& url);
// A "URLSearchParams" object over its own copy of the list.
Value makeURLSearchParams(Interpreter& interp, const stdlib::URLSearchParams& params);

} // namespace vesk
