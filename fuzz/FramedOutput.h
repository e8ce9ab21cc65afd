#pragma once

// What both editor-server fuzzers check of everything a server wrote: a sequence of whole
// framed messages, each header announcing exactly the bytes of a JSON object that follows, in
// well-formed UTF-8 whatever bytes came in.
#include <string>
#include <string_view>

#include "frontend/Utf8.h"
#include "stdlib/text/Encoding.h"

namespace fuzzcheck {

inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

inline void checkFramedOutput(std::string_view out) {
    constexpr std::string_view HEADER = "Content-Length: ";
    while (!out.empty()) {
        require(out.substr(0, HEADER.size()) == HEADER);
        out.remove_prefix(HEADER.size());
        size_t end = out.find("\r\n\r\n");
        require(end != std::string_view::npos && end > 0);
        size_t length = 0;
        for (size_t i = 0; i < end; ++i) {
            require(out[i] >= '0' && out[i] <= '9');
            length = length * 10 + size_t(out[i] - '0');
        }
        out.remove_prefix(end + 4);
        require(out.size() >= length);
        require(vesk::isValidUtf8(out.substr(0, length)));
        std::string error;
        vesk::stdlib::JsonValue body = vesk::stdlib::Encoding::jsonParse(std::string(out.substr(0, length)), &error);
        require(error.empty() && body.type == vesk::stdlib::JsonType::Object);
        out.remove_prefix(length);
    }
}

} // namespace fuzzcheck
