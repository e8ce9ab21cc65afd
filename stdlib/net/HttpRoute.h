#pragma once

#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpResponse.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::stdlib {

// A route handler: fills the response for the request; the server writes it on return.
using HttpHandler =
    std::function<void(const std::shared_ptr<HttpRequest>&, const std::shared_ptr<HttpResponse>&)>;

// The path's segments between '/' characters, empty ones dropped, not decoded.
std::vector<std::string> splitPath(const std::string& path);

// One route: a method ("*" and "any" match every method), a pattern whose ":name" segments
// capture a decoded path segment, and an optional trailing "*" that matches any rest.
class HttpRoute {
public:
    HttpRoute(std::string method, std::string pattern);

    bool match(const std::string& requestMethod, const std::string& path,
               std::unordered_map<std::string, std::string>& params) const;

    std::string method;
    std::string pattern;
    std::vector<std::string> segments;
    bool wildcard = false;
    HttpHandler handler;
};

} // namespace vesk::stdlib
