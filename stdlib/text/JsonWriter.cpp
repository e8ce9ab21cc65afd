#include "stdlib/text/JsonWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace vesk::stdlib {

namespace {

// Appends the blanks of one indentation level; a width past 32 bits is refused.
void pad(std::string& out, int indent, int level) {
    if (indent <= 0)
        return;
    int64_t width = static_cast<int64_t>(indent) * level;
    if (width > INT32_MAX)
        throw std::length_error("JSON indentation too large");
    out.append(static_cast<size_t>(width), ' ');
}

struct Frame {
    const JsonValue* value;
    size_t next; // index of the next element or member to write
    int level;
};

} // namespace

void JsonWriter::writeString(std::string& out, const std::string& text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void JsonWriter::writeNumber(std::string& out, double number) {
    // JSON has no NaN or infinity; they are written as null, which reads back.
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
        out += std::to_string(static_cast<long long>(number)); // -0.0 gives "0"
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", number);
    out += buffer;
}

std::string JsonWriter::write(const JsonValue& root, int indent) {
    std::string out;
    const char* lineEnd = indent > 0 ? "\n" : "";
    const char* colonGap = indent > 0 ? " " : "";

    auto writeScalarOrOpen = [&](const JsonValue& value, int level, std::vector<Frame>& stack) {
        switch (value.type) {
        case JsonType::Null: out += "null"; break;
        case JsonType::Bool: out += value.boolValue ? "true" : "false"; break;
        case JsonType::Number: writeNumber(out, value.numberValue); break;
        case JsonType::String: writeString(out, value.stringValue); break;
        case JsonType::Array:
            if (value.arrayValue.empty()) { out += "[]"; break; }
            out += '[';
            out += lineEnd;
            stack.push_back({&value, 0, level});
            break;
        case JsonType::Object:
            if (value.objectValue.empty()) { out += "{}"; break; }
            out += '{';
            out += lineEnd;
            stack.push_back({&value, 0, level});
            break;
        }
    };

    std::vector<Frame> stack;
    writeScalarOrOpen(root, 0, stack);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JsonValue& container = *frame.value;
        bool isArray = container.type == JsonType::Array;
        size_t count = isArray ? container.arrayValue.size() : container.objectValue.size();
        if (frame.next > 0) {
            // Close the entry written before: a comma unless it was the last, then the line end.
            if (frame.next < count) out += ',';
            out += lineEnd;
        }
        if (frame.next == count) {
            pad(out, indent, frame.level);
            out += isArray ? ']' : '}';
            stack.pop_back();
            continue;
        }
        size_t index = frame.next++;
        int level = frame.level;
        pad(out, indent, level + 1);
        if (isArray) {
            writeScalarOrOpen(container.arrayValue[index], level + 1, stack);
        } else {
            const auto& member = container.objectValue[index];
            writeString(out, member.first);
            out += ':';
            out += colonGap;
            writeScalarOrOpen(member.second, level + 1, stack);
        }
    }
    return out;
}

} // namespace vesk::stdlib
