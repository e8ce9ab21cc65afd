#include "editor/protocol/FrameWriter.h"

#include <string>

#include "frontend/Utf8.h"
#include "stdlib/text/Encoding.h"

namespace vesk::editor {

void writeFrame(std::ostream& out, std::string_view body) {
    // A write that failed earlier must not silence this one.
    out.clear();
    std::string header = "Content-Length: ";
    header += std::to_string(body.size());
    header += "\r\n\r\n";
    out.write(header.data(), std::streamsize(header.size()));
    out.write(body.data(), std::streamsize(body.size()));
    out.flush();
}

void writeMessage(std::ostream& out, const stdlib::JsonValue& message) {
    std::string body = stdlib::Encoding::jsonStringify(message, 0);
    // Texts from documents, paths and evaluated values may hold bytes that are no UTF-8, and
    // a strict client rejects the whole message for one of them.
    if (!isValidUtf8(body))
        body = toValidUtf8(body);
    writeFrame(out, body);
}

} // namespace vesk::editor
