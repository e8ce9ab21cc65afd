/*
 * Splits URL text into parts, joins parts into text, and does the percent-encoding for both URLs
 * and query pairs. parse cuts the fragment off first, then the query, then the scheme and
 * authority, and what is left is the path. format builds its text from the single parts and does
 * not read `href`, `host` or `search`, so a change to those three has no effect on it.
 */
#include "stdlib/net/Url.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vesk::stdlib {

namespace {

// The port text after ':' read like strtoll: leading blanks, a sign, digits; 0 when no digit
// is read or the number does not fit.
int64_t readPort(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would be taken for this one's.
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    // Text after the digits is ignored: "80abc" gives 80.
    if (end == begin || errno == ERANGE) return 0;
    return int64_t(value);
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every byte `keep` refuses as %XX (upper-case hex).
template <typename Keep> std::string percentEncodeUnless(const std::string& text, Keep keep) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a byte past 127 in a signed char would make the index into HEX negative.
    for (unsigned char c : text) {
        if (keep(c)) {
            out += char(c);
        } else {
            out += '%';
            // The high four bits, then the low four: byte 0x2F becomes "%2F".
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string percentEncode(const std::string& text, const char* alsoKept) {
    return percentEncodeUnless(text, [alsoKept](unsigned char c) {
        // strchr also finds the terminating NUL of its text, so without the test for 0 a zero byte
        // would count as kept.
        return isUnreserved(c) || (c != 0 && std::strchr(alsoKept, c));
    });
}

} // namespace

ParsedURL Url::parse(const std::string& text) {
    ParsedURL url;
    url.href = text;
    std::string rest = text;
    if (rest.empty()) return url;

    // The fragment goes first because a '?' after '#' belongs to it: "/a#b?c" has no query.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        url.hash = rest.substr(hash);
        rest.resize(hash);
        // `pathname` still holds its default "/" here, as it does at the other early returns.
        if (rest.empty()) return url;
    }
    size_t question = rest.find('?');
    if (question != std::string::npos) {
        url.search = rest.substr(question);
        url.query = rest.substr(question + 1);
        url.searchParams = URLSearchParams(url.query);
        rest.resize(question);
        if (rest.empty()) return url;
    }
    // Searched after the query is cut off, so a "://" inside a query value is not taken for the
    // end of a scheme.
    size_t scheme = rest.size() >= 3 ? rest.find("://") : std::string::npos;
    if (scheme != std::string::npos) {
        url.protocol = rest.substr(0, scheme);
        for (char& c : url.protocol)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        rest = rest.substr(scheme + 3);
        std::string authority;
        size_t slash = rest.find('/');
        if (rest.empty()) {
            rest = "/";
        } else if (slash != std::string::npos) {
            authority = rest.substr(0, slash);
            rest = rest.substr(slash);
        } else {
            authority = rest;
            rest = "/";
        }
        url.host = authority;
        // For "HTTP" with authority "h:8080", `protocol` is "http", `host` is "h:8080", `hostname`
        // is "h" and `port` is 8080.
        size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            url.hostname = authority.substr(0, colon);
            url.port = readPort(authority.substr(colon + 1));
        } else {
            url.hostname = authority;
            url.port = url.protocol == "http" ? 80 : url.protocol == "https" ? 443 : 0;
        }
    }
    url.pathname = rest;
    // Every parsed path starts with '/': the text "a/b" gives "/a/b".
    if (url.pathname.empty() || url.pathname.front() != '/') url.pathname.insert(0, "/");
    return url;
}

std::string Url::format(const ParsedURL& url) {
    std::string out;
    if (!url.protocol.empty()) {
        out += url.protocol;
        out += "://";
    }
    if (!url.hostname.empty()) {
        out += url.hostname;
        // A default port is left out, so http with port 80 is written without one.
        bool defaultPort = (url.protocol == "http" && url.port == 80) || (url.protocol == "https" && url.port == 443);
        if (url.port > 0 && !defaultPort) {
            out += ':';
            out += std::to_string(url.port);
        }
    }
    out += url.pathname;
    // A non-empty `query` wins over `searchParams`. After a parse that found a query, edits to the
    // pairs show up only once `query` is cleared.
    if (!url.query.empty()) {
        out += '?';
        out += url.query;
    } else if (!url.searchParams.pairs.empty()) {
        out += '?';
        out += url.searchParams.toString();
    }
    if (!url.hash.empty()) {
        if (url.hash.front() != '#') out += '#';
        out += url.hash;
    }
    return out;
}

std::string Url::encode(const std::string& text) { return percentEncode(text, ""); }

std::string Url::encodeURI(const std::string& text) { return percentEncode(text, "#$&+,/:;=?@"); }

std::string Url::encodeRequestTarget(const std::string& text) {
    // The range test comes first, so strchr never sees a zero byte. '%' is kept so that escapes
    // already in the text are not encoded twice.
    return percentEncodeUnless(text, [](unsigned char c) { return c > 0x20 && c < 0x7F && !std::strchr("\"<>\\^`{|}", c); });
}

std::string Url::decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, 'A', while "%4" is
        // copied. In a malformed escape only the '%' is copied here, and the scan goes on at the
        // next character.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 3;
        } else {
            out += c == '+' ? ' ' : c;
            ++i;
        }
    }
    return out;
}

} // namespace vesk::stdlib
