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

namespace {

// Texts from documents, paths and evaluated values may hold bytes that are no UTF-8, and a
// strict client rejects the whole message for one of them.
std::string compactText(const stdlib::JsonValue& value) {
    std::string text = stdlib::Encoding::jsonStringify(value, 0);
    if (!isValidUtf8(text))
        text = toValidUtf8(text);
    return text;
}

} // namespace

void writeMessage(std::ostream& out, const stdlib::JsonValue& message) { writeFrame(out, compactText(message)); }

void writeAnswer(std::ostream& out, std::string_view idText, std::string_view member, const stdlib::JsonValue& value) {
    std::string body = R"({"jsonrpc":"2.0","id":)";
    body += idText;
    body += ",\"";
    body += member;
    body += "\":";
    body += compactText(value);
    body += '}';
    writeFrame(out, body);
}

} // namespace vesk::editor
