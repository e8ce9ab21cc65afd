/*
 * Carries out one HTTP exchange over an IPv4 socket and reports trouble as a 502 response whose
 * text gives the reason. HttpClient::request first has urlProblem and writtenPort judge the URL,
 * then connects, sends, and feeds what arrives to an HttpResponseReader until the reader has
 * enough or the stream ends. The reader's verdict is taken after that loop, and the collected text
 * is parsed into a response only if the verdict is Whole; other verdicts are put into words by
 * refusalText.
 */
#include "stdlib/net/HttpClient.h"
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/HttpText.h"
#include "stdlib/net/NativeSocket.h"
#include "stdlib/net/Url.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace vesk::stdlib {

namespace {

HttpResponse failure(const std::string& text) {
    HttpResponse response;
    response.status(502);
    response.send(text);
    return response;
}

// The port written after the host name: empty when none is written (the default then
// applies), else its text, which must be a number from 1 to 65535.
std::optional<int> writtenPort(const std::string& authority, std::string& text) {
    // The first colon marks the port only because urlProblem has already turned away user
    // information and bracketed IPv6 literals, which hold colons of their own; keep that check
    // first.
    size_t colon = authority.find(':');
    text = colon == std::string::npos ? std::string() : authority.substr(colon + 1);
    // "host" and "host:" both end up here and get port 80.
    if (text.empty()) return 80;
    // Five digits at most keep std::stoi within int, and the digit test keeps it from throwing.
    // "00080" passes as 80, while "70000" passes here and fails the range test below.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int port = std::stoi(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// What keeps this client from requesting `url`, said before anything is attempted; empty when
// nothing does (the port is judged apart).
std::optional<std::string> urlProblem(const ParsedURL& target, const std::string& url) {
    if (target.protocol.empty()) return "Invalid URL \"" + url + "\": it has no scheme (such as http://)";
    // No TLS layer here: nothing is sent.
    if (target.protocol == "https") return "https is not supported (no TLS): " + url;
    if (target.protocol != "http")
        return "Unsupported scheme \"" + target.protocol + "\" in " + url + ": only http is supported";
    size_t at = target.host.rfind('@');
    if (at != std::string::npos) {
        // Named without the user information itself, which may hold a password.
        std::string shown = url;
        shown.erase(target.protocol.size() + 3, at + 1);
        return "User information (\"...@\" before the host) is not supported in a URL: " + shown;
    }
    // The colons inside such a literal would otherwise be read as the start of a port.
    if (!target.host.empty() && target.host.front() == '[')
        return "IPv6 address literals are not supported in a URL (use a host name or an IPv4 address): " + url;
    if (target.hostname.empty()) return "Invalid URL \"" + url + "\": it names no host";
    // Code that takes the name as a C string would stop at the NUL and see a different, shorter
    // host. The message leaves the URL out.
    if (target.hostname.find('\0') != std::string::npos) return "Invalid URL: its host name holds a NUL byte";
    return std::nullopt;
}

// Why an answer that did not come whole is refused.
std::string refusalText(const HttpResponseReader& reader, HttpResponseReader::Verdict verdict, const std::string& host) {
    std::string start = "The answer from " + host + " was cut short: ";
    switch (verdict) {
    case HttpResponseReader::Verdict::HeadCutShort: return start + "its head ended before the blank line";
    // The announced length is dereferenced without a check, so this verdict may be given only when
    // a length was announced.
    case HttpResponseReader::Verdict::BodyCutShort:
        return start + std::to_string(reader.bodyBytes()) + " of " + std::to_string(*reader.announcedLength()) +
               " body bytes arrived";
    case HttpResponseReader::Verdict::ChunksCutShort: return start + "its chunked body ended before the last chunk";
    case HttpResponseReader::Verdict::BadChunks: return "The answer from " + host + " has a malformed chunked body";
    case HttpResponseReader::Verdict::ConflictingLengths:
        return "The answer from " + host +
               " frames its body two ways (chunked and a Content-Length, or two different lengths)";
    case HttpResponseReader::Verdict::HeadTooLarge:
        return "The answer from " + host + " has a head larger than " +
               std::to_string(HttpResponseReader::MAX_HEAD_BYTES >> 20) + " MiB";
    case HttpResponseReader::Verdict::NotHttp:
        return "The answer from " + host + " is not HTTP: its first line is no HTTP/1.x status line";
    // The fault text completes the sentence, so it has to read on from the host name.
    case HttpResponseReader::Verdict::MalformedHead: return "The answer from " + host + " " + reader.fault();
    default: return "The answer from " + host + " was refused";
    }
}

} // namespace

HttpResponse HttpClient::request(const std::string& method, const std::string& url, const std::string& body,
                                 const HttpHeaders& headers) const {
    ParsedURL target = Url::parse(url);
    // The URL and the port are both judged before a socket exists, so a refused request opens no
    // connection.
    if (std::optional<std::string> problem = urlProblem(target, url)) return failure(*problem);
    std::string portText;
    std::optional<int> port = writtenPort(target.host, portText);
    if (!port) return failure("Invalid port \"" + portText + "\" in " + url + ": a port is a number from 1 to 65535");

    NativeSocket socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    socket.setTimeout(timeoutMs);
    if (!socket.connect(target.hostname, *port)) return failure("Failed to connect to " + target.hostname);

    HttpRequest outgoing;
    outgoing.method = method;
    // The '?' is added only for a non-empty query. The target is encoded after the two are joined,
    // so the encoding covers both.
    outgoing.url = Url::encodeRequestTarget(target.query.empty() ? target.pathname : target.pathname + "?" + target.query);
    outgoing.body = body;
    for (const auto& entry : defaultHeaders.entries) outgoing.headers.set(entry.first, entry.second);
    // Set after the defaults, so where both name the same header the call's own value comes last.
    for (const auto& entry : headers.entries) outgoing.headers.set(entry.first, entry.second);
    // target.host still carries a written port, whereas connect was given the bare hostname and
    // the number.
    socket.sendAll(outgoing.toWireString(target.host), timeoutMs);

    // An answer to HEAD may announce a body length though no body follows, so the reader has to
    // know the method to avoid waiting for one.
    HttpResponseReader reader(httptext::equalsIgnoreCase(method, "HEAD"));
    std::vector<char> buffer(64 * 1024);
    bool reset = false;
    for (;;) {
        long count = socket.receiveInto(buffer.data(), buffer.size());
        // errno is read at once, because later calls such as close may overwrite it.
        if (count < 0) reset = errno == ECONNRESET;
        // The count is tested first: zero means the server closed, and a negative count must not
        // reach the cast to size_t.
        if (count <= 0 || !reader.feed(std::string_view(buffer.data(), size_t(count)))) break;
    }
    socket.close();

    HttpResponseReader::Verdict verdict = reader.verdict();
    // NoAnswer is handled here because refusalText has no wording of its own for it.
    if (verdict == HttpResponseReader::Verdict::NoAnswer) return failure("No response from " + target.hostname);
    if (verdict != HttpResponseReader::Verdict::Whole) return failure(refusalText(reader, verdict, target.hostname));
    // Without a length the answer ends where the server closes; a reset is no such end.
    if (reset && !reader.complete())
        return failure("The answer from " + target.hostname + " was cut short: the connection was reset");
    HttpResponse response;
    // takeText comes after the last use of the reader's state: the NotHttp text below is built
    // from the host name alone.
    if (!HttpResponse::parse(reader.takeText(), response))
        return failure(refusalText(reader, HttpResponseReader::Verdict::NotHttp, target.hostname));
    return response;
}

} // namespace vesk::stdlib
