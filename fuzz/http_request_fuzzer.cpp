// The server's request reading: framing (lengths, chunked bodies, caps) as bytes arrive in
// arbitrary pieces, then parsing and routing; also the client's response reading and URLs.
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/HttpResponse.h"
#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/HttpRoute.h"
#include "stdlib/net/Url.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vesk::stdlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the piece size, so the same bytes arrive split in different ways.
    size_t piece = size_t(data[0] % 17) + 1;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    HttpServerLimits limits;
    limits.maxHeadBytes = 512;
    limits.maxBodyBytes = 1024;
    HttpRequestFramer framer(limits);
    HttpRequestFramer::State state = HttpRequestFramer::State::NeedMore;
    for (size_t at = 0; at < input.size() && state == HttpRequestFramer::State::NeedMore; at += piece) {
        state = framer.feed(input.substr(at, piece));
        framer.takeContinueRequest();
    }
    if (state == HttpRequestFramer::State::NeedMore) state = framer.finish();
    if (state == HttpRequestFramer::State::Complete) {
        HttpRequest request;
        if (HttpRequest::parse(framer.text(), request)) {
            static const HttpRoute routes[] = {HttpRoute("GET", "/users/:id"), HttpRoute("any", "/static/*"),
                                               HttpRoute("*", "/:a/:b/*")};
            for (const HttpRoute& route : routes) {
                std::unordered_map<std::string, std::string> params;
                route.match(request.method, request.path, params);
            }
            (void)request.toWireString(request.headers.get("Host"));
            HttpResponse response;
            response.send(request.body);
            response.cookies = request.cookies;
            (void)response.toWireString();
        }
    }

    // The answer to a HEAD request when the piece size is even: no body, whatever the head says.
    HttpResponseReader reader(piece % 2 == 0);
    for (size_t at = 0; at < input.size(); at += piece)
        if (!reader.feed(input.substr(at, piece))) break;
    (void)reader.verdict();
    HttpResponse response;
    HttpResponse::parse(reader.text(), response);
    response.statusCode = int32_t(size % 700);
    (void)response.toWireString();

    ParsedURL url = Url::parse(std::string(input));
    (void)Url::format(url);
    (void)Url::decode(Url::encodeURI(std::string(input)));
    (void)Url::encodeRequestTarget(url.pathname + "?" + url.query);
    return 0;
}
