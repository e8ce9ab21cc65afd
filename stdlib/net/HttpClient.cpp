#include "stdlib/net/HttpClient.h"
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/Url.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace vesk::stdlib {

namespace {

HttpResponse failure(const std::string& text) {
    HttpResponse response;
    response.status(502);
    response.send(text);
    return response;
}

} // namespace

HttpResponse HttpClient::request(const std::string& method, const std::string& url, const std::string& body,
                                 const HttpHeaders& headers) const {
    ParsedURL target = Url::parse(url);
    // User information would make the splitter take the user name for the host.
    size_t at = target.host.rfind('@');
    if (at != std::string::npos) return failure("Failed to connect to " + target.host.substr(at + 1));
    // No TLS layer here: nothing is sent.
    if (target.protocol == "https") return failure("Failed to connect to " + target.hostname);
    int port = target.port >= 1 && target.port <= 65535 ? int(target.port) : 80;

    NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    socket.setTimeout(timeoutMs);
    if (!socket.connect(target.hostname, port)) return failure("Failed to connect to " + target.hostname);

    HttpRequest outgoing;
    outgoing.method = method;
    outgoing.url = target.query.empty() ? target.pathname : target.pathname + "?" + target.query;
    outgoing.body = body;
    for (const auto& entry : defaultHeaders.entries) outgoing.headers.set(entry.first, entry.second);
    for (const auto& entry : headers.entries) outgoing.headers.set(entry.first, entry.second);
    socket.sendAll(outgoing.toWireString(target.host), timeoutMs);

    HttpResponseReader reader;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        long count = socket.receiveInto(buffer.data(), buffer.size());
        if (count <= 0 || !reader.feed(std::string_view(buffer.data(), size_t(count)))) break;
    }
    socket.close();

    HttpResponse response;
    if (!HttpResponse::parse(reader.takeText(), response)) return failure("No response from " + target.hostname);
    return response;
}

} // namespace vesk::stdlib
