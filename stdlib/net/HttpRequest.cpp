/*
 * Turns received text into a request, and a request into text to send. parse lets HttpMessageText
 * cut the text, takes method and target from the first line, then loads the headers, which in turn
 * supply the cookies and the body length. toWireString goes the other way and fills in the fields
 * a client needs where headers lacks them.
 */
#include "stdlib/net/HttpRequest.h"
#include "stdlib/net/HttpMessageText.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

namespace {

// The range covers tab, LF, vertical tab, form feed and CR.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next white-space separated word of `line` from `pos`; empty when there is none.
std::string_view nextWord(std::string_view line, size_t& pos) {
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    size_t start = pos;
    while (pos < line.size() && !isSpace(line[pos])) ++pos;
    // pos is left just after the word, so a second call goes on from there; at the end of the line
    // the result is empty.
    return line.substr(start, pos - start);
}

} // namespace

std::string HttpRequest::getParam(const std::string& name) const {
    // A route parameter with an empty value still hides a query parameter of the same name.
    auto found = params.find(name);
    if (found != params.end()) return found->second;
    return queryParams.get(name);
}

bool HttpRequest::parse(const std::string& text, HttpRequest& request) {
    HttpMessageText message(text);
    if (message.lines.empty() || message.lines.front().empty()) return false;
    std::string_view requestLine = message.lines.front();
    if (!requestLine.empty() && requestLine.back() == '\r') requestLine.remove_suffix(1);
    size_t pos = 0;
    std::string_view method = nextWord(requestLine, pos);
    std::string_view target = nextWord(requestLine, pos);
    if (method.empty() || target.empty()) return false;

    request.method.assign(method);
    request.url.assign(target);
    // Only the first '?' splits: "/a?x=1?y" gives path "/a" and query "x=1?y".
    size_t question = target.find('?');
    if (question != std::string_view::npos) {
        request.path.assign(target.substr(0, question));
        request.query.assign(target.substr(question + 1));
    } else {
        request.path.assign(target);
        request.query.clear();
    }
    request.queryParams = URLSearchParams(request.query);

    // Every field line is checked before one is stored, so a bad last line is found while the
    // headers are still untouched.
    for (size_t i = 1; i < message.lines.size(); ++i)
        if (httptext::unclearFieldLine(message.lines[i])) return false;
    HttpHeaders::Batch fields(request.headers);
    for (size_t i = 1; i < message.lines.size(); ++i)
        if (!message.lines[i].empty()) fields.parseLine(message.lines[i]);
    if (request.headers.has("Cookie")) request.cookies.deferCookieHeader(request.headers.get("Cookie"));
    // Needs the headers filled above. Without a Content-Length, get gives "" and the whole rest
    // becomes the body.
    request.body.assign(message.bodyFor(request.headers.get("Content-Length")));
    return true;
}

std::string HttpRequest::toWireString(const std::string& host) const {
    std::string out;
    out.reserve(128 + body.size());
    httptext::appendLineSafe(out, method);
    out += ' ';
    httptext::appendLineSafe(out, url);
    out += " HTTP/1.1\r\n";
    // Each default is written only when headers lacks that name, because appendWire below writes
    // all of headers and the field would otherwise go out twice.
    if (!headers.has("Host") && !host.empty()) {
        out += "Host: ";
        httptext::appendLineSafe(out, host);
        out += "\r\n";
    }
    if (!headers.has("User-Agent")) out += "User-Agent: Vesk-HttpClient/1.0\r\n";
    if (!headers.has("Connection")) out += "Connection: close\r\n";
    // A Cookie field set by hand wins; the cookie list is then not sent.
    if (!cookies.all().empty() && !headers.has("Cookie")) {
        out += "Cookie: ";
        out += cookies.toCookieHeader();
        out += "\r\n";
    }
    if (!body.empty() && !headers.has("Content-Length")) {
        out += "Content-Length: ";
        out += std::to_string(body.size());
        out += "\r\n";
    }
    headers.appendWire(out);
    out += "\r\n";
    out += body;
    return out;
}

} // namespace vesk::stdlib
