/*
 * Builds the text of a response and reads a received one. The setters fill the object,
 * headWireString writes the status line, missing defaults, headers and cookies, and toWireString
 * adds a text body. A file takes precedence over body, so the text setters drop the file and
 * sendFile empties body. For reading, both parse overloads share parseHead and differ only in how
 * the body bytes reach the response.
 */
#include "stdlib/net/HttpResponse.h"
#include "stdlib/net/HttpMessageText.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed decimal status code after the version word; false when there is none or it does
// not fit in 32 bits. `pos` ends after the digits.
bool readStatusLine(std::string_view line, int32_t& code, size_t& pos) {
    pos = 0;
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    size_t versionStart = pos;
    while (pos < line.size() && !isSpace(line[pos])) ++pos;
    // Some version word must be there, but its content is not checked.
    if (pos == versionStart) return false;
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == '+' || line[pos] == '-')) negative = line[pos++] == '-';
    if (pos >= line.size() || line[pos] < '0' || line[pos] > '9') return false;
    int64_t value = 0;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        value = value * 10 + (line[pos] - '0');
        // Stopping here keeps long digit runs from overflowing value. The limit is one above
        // INT32_MAX so that -2147483648 can still be read; a positive 2147483648 passes here and
        // is refused after the loop.
        if (value > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    code = int32_t(value);
    return true;
}

} // namespace

const char* HttpResponse::reasonPhrase(int32_t code) {
    switch (code) {
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "OK";
    }
}

// Overwrites statusText, so a reason text of one's own must be set after this call.
void HttpResponse::status(int32_t code) {
    statusCode = code;
    statusText = reasonPhrase(code);
}

void HttpResponse::send(const std::string& text) {
    if (!headers.has("Content-Type")) headers.set("Content-Type", "text/plain; charset=utf-8");
    body = text;
    // A file left from an earlier sendFile would otherwise still decide the Content-Length and
    // keep this text from being written.
    file.reset();
}

void HttpResponse::sendFile(std::shared_ptr<FileBody> content) {
    if (!headers.has("Content-Type")) headers.set("Content-Type", "text/plain; charset=utf-8");
    body.clear();
    file = std::move(content);
}

void HttpResponse::json(const std::string& text) {
    // Unlike send, replaces a Content-Type that is already set.
    headers.set("Content-Type", "application/json; charset=utf-8");
    body = text;
    file.reset();
}

void HttpResponse::html(const std::string& text) {
    headers.set("Content-Type", "text/html; charset=utf-8");
    body = text;
    file.reset();
}

bool HttpResponse::parseHead(std::string_view text, HttpResponse& response, std::string_view& body) {
    HttpMessageText message(text);
    if (message.lines.empty() || message.lines.front().empty()) return false;
    std::string_view statusLine = message.lines.front();
    if (!statusLine.empty() && statusLine.back() == '\r') statusLine.remove_suffix(1);
    int32_t code = 0;
    size_t pos = 0;
    if (!readStatusLine(statusLine, code, pos)) return false;
    response.statusCode = code;
    // For "HTTP/1.1 404 Not Found" pos is 12, just after the digits, and the trimmed remainder is
    // "Not Found". Without a reason the text is empty.
    response.statusText = httptext::trim(statusLine.substr(pos));

    // The batch indexes fields the response already holds, so a received field replaces one of the
    // same name.
    HttpHeaders::Batch fields(response.headers);
    HttpCookies::Batch cookies(response.cookies);
    for (size_t i = 1; i < message.lines.size(); ++i) {
        std::string_view line = message.lines[i];
        size_t colon = line.find(':');
        if (line.empty() || colon == std::string_view::npos) continue;
        std::string name = httptext::trim(line.substr(0, colon));
        std::string value = httptext::trim(line.substr(colon + 1));
        // The cookie must be read before the next line moves name and value away. Each Set-Cookie
        // line reaches the cookie list, while the headers keep only the value of the last one.
        if (httptext::equalsIgnoreCase(name, "set-cookie")) cookies.parseSetCookieHeader(value);
        fields.set(std::move(name), std::move(value));
    }
    // The view points into text, not into the temporary length string, so it stays usable as long
    // as text does.
    body = message.bodyFor(response.headers.get("Content-Length"));
    return true;
}

bool HttpResponse::parse(const std::string& text, HttpResponse& response) {
    std::string_view body;
    if (!parseHead(text, response, body)) return false;
    response.body.assign(body);
    return true;
}

bool HttpResponse::parse(std::string&& text, HttpResponse& response) {
    std::string_view body;
    if (!parseHead(text, response, body)) return false;
    size_t offset = size_t(body.data() - text.data());
    size_t length = body.size();
    // The head goes first, as length counts from the start of the body; resize then drops bytes
    // beyond the Content-Length. No second buffer is needed.
    text.erase(0, offset);
    text.resize(length);
    response.body = std::move(text);
    return true;
}

std::string HttpResponse::headWireString() const {
    std::string out;
    out.reserve(128);
    out += "HTTP/1.1 ";
    out += std::to_string(statusCode);
    out += ' ';
    httptext::appendLineSafe(out, statusText);
    out += "\r\n";
    // A length the handler set is left as it is. Otherwise a file's size counts, or that of body,
    // so an empty body is announced as 0.
    if (mayHaveBody() && !headers.has("Content-Length")) {
        out += "Content-Length: ";
        out += std::to_string(file ? file->size() : body.size());
        out += "\r\n";
    }
    if (!headers.has("Connection")) out += "Connection: close\r\n";
    // 304 takes the other branch: it gets no length of its own above, but one the handler set is
    // still sent. The headers are copied because this method must not change the response.
    if (statusCode < 200 || statusCode == 204) {
        // These answers must not announce a length either.
        HttpHeaders kept = headers;
        kept.deleteHeader("Content-Length");
        kept.appendWire(out);
    } else {
        headers.appendWire(out);
    }
    // Cookies get a line each here, which headers could not give them, since its set keeps one
    // value per name.
    for (const std::string& line : cookies.toSetCookieHeaders()) {
        out += line;
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

std::string HttpResponse::toWireString() const {
    std::string out = headWireString();
    // A 204 with text in body still goes out as a head alone.
    if (mayHaveBody() && !file) out += body;
    return out;
}

} // namespace vesk::stdlib
