/*
 * Cuts a message at its first blank line into views of the caller's text, which must outlive this
 * object and any body view taken from it.
 */
#include "stdlib/net/HttpMessageText.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

HttpMessageText::HttpMessageText(std::string_view text) {
    size_t end = text.find("\r\n\r\n");
    std::string_view head = text;
    if (end != std::string_view::npos) {
        head = text.substr(0, end);
        rest = text.substr(end + 4);
    }
    size_t start = 0;
    while (start < head.size()) {
        size_t newline = head.find('\n', start);
        std::string_view line = head.substr(start, newline == std::string_view::npos ? head.npos : newline - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // The last line has no LF to step over.
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
}

std::string_view HttpMessageText::bodyFor(const std::string& contentLength) const {
    if (contentLength.empty()) return rest;
    auto length = httptext::readUnsignedLoose(contentLength);
    if (!length || *length >= rest.size()) return rest;
    // The length is below rest.size() here, so the narrowing cast loses nothing: "5" on seven
    // bytes gives the first five.
    return rest.substr(0, size_t(*length));
}

} // namespace vesk::stdlib
