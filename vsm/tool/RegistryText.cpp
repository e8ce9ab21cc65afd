/*
 * Text helpers for talking to the registry: percent-encoding for the pieces of a URL, and picking
 * strings or a failure message out of response bodies. Both encoders share one routine and differ
 * only in the punctuation they leave alone.
 */
#include "vsm/tool/RegistryText.h"

#include "vsm/model/JsonValue.h"

#include <cstring>

namespace vsm {

namespace {

std::string percentEncode(const std::string& text, const char* alsoKept) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give a hex index of 0 to 15 and not a negative one:
    // 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        // strchr also matches the terminator of alsoKept, so a zero byte is ruled out first and
        // comes out as "%00".
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c != 0 && std::strchr(alsoKept, c));
        if (kept) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

size_t findJsonValueStart(const std::string& json, const std::string& key) {
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return std::string::npos;
    // The 2 steps over the quotes around the key.
    size_t colon = json.find(':', at + key.size() + 2);
    if (colon == std::string::npos) return std::string::npos;
    size_t open = json.find('"', colon + 1);
    return open == std::string::npos ? std::string::npos : open + 1;
}

std::string extractJsonString(const std::string& json, const std::string& key) {
    auto value = JsonValue::parse(json);
    const JsonValue* member = value ? value->get(key) : nullptr;
    return member && member->isString() ? member->text() : "";
}

std::string extractErrorMessage(const std::string& body, int status) {
    std::string error = extractJsonString(body, "error");
    if (!error.empty()) return error;
    // A longer body, likely a whole page, is replaced by the bare status.
    if (!body.empty() && body.size() < 300) return body;
    return "HTTP " + std::to_string(status);
}

std::string encodePathSegment(const std::string& text) { return percentEncode(text, "-._~!$&'()*+,;=:@"); }

std::string encodeQueryValue(const std::string& text) { return percentEncode(text, "-._~"); }

}  // namespace vsm
