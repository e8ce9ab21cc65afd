#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/net/HttpClient.h"

#include <string>
#include <vector>

namespace vesk {

// A blocking request on the interpreter thread: the URL is args[urlIndex] and, `withBody`, the
// body the next argument (empty without one). Null without a URL.
Value oneShotRequest(Interpreter& interp, const stdlib::HttpClient& client, const std::string& method,
                     const std::vector<Value>& args, size_t urlIndex, bool withBody);

// A request run on a background thread: returns a Future that its completion settles with a
// Response object (or rejects with an "HttpError") on the interpreter thread.
Value backgroundRequest(Interpreter& interp, std::string method, std::string url, std::string body);

} // namespace vesk
