#pragma once

#include <cstddef>
#include <string>

namespace vsm {

// Registry answers are read by text search, not parsed: the value of the
// first quoted `key`, up to the next double quote after the next colon.
std::string extractJsonString(const std::string& json, const std::string& key);
// Where that value starts (just after its opening quote), or npos.
size_t findJsonValueStart(const std::string& json, const std::string& key);
// The failure text of a response the caller did not accept.
std::string extractErrorMessage(const std::string& body, int status);
// RFC 3986 percent-encoding of one path segment, and of a query value.
std::string encodePathSegment(const std::string& text);
std::string encodeQueryValue(const std::string& text);

}  // namespace vsm
