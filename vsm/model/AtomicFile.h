#pragma once

#include <string>

namespace vsm {

// Writes `content` to a temporary file beside `path`, checks the write and the
// close, then renames it over `path`. On failure the old file is untouched,
// the temporary file is removed and `error` (when given) says why.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& content);

}  // namespace vsm
