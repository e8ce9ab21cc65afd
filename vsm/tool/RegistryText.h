#pragma once

#include <cstddef>
#include <string>

namespace vsm {

// The string member `key` of a JSON object text, escapes decoded; empty when
// the text is no JSON object or the member is missing or no string.
std::string extractJsonString(const std::string& json, const std::string& key);
// Where the quoted value after the first quoted `key` starts (just after its
// opening quote), or npos: a text search, for files vsm wrote itself.
size_t findJsonValueStart(const std::string& json, const std::string& key);
// The failure text of a response the caller did not accept.
std::string extractErrorMessage(const std::string& body, int status);
// RFC 3986 percent-encoding of one path segment, and of a query value.
std::string encodePathSegment(const std::string& text);
std::string encodeQueryValue(const std::string& text);

}  // namespace vsm
