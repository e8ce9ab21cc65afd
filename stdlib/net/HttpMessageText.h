#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk::stdlib {

// A received message cut into its head lines and the bytes after the head.
struct HttpMessageText {
    // Head lines split at LF, one CR before each LF dropped; the first line may be empty.
    std::vector<std::string_view> lines;
    // Everything after the first CRLFCRLF (empty when there is none).
    std::string_view rest;

    explicit HttpMessageText(std::string_view text);
    // The body the rest gives for a Content-Length value (empty value or unreadable number:
    // the whole rest; else at most that many bytes).
    std::string_view bodyFor(const std::string& contentLength) const;
};

} // namespace vesk::stdlib
