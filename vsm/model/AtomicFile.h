#pragma once

#include <cstdint>
#include <string>

namespace vsm {

// Writes `content` to a temporary file beside `path`, checks the write and the
// close, then renames it over `path`. On failure the old file is untouched,
// the temporary file is removed and `error` (when given) says why.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);

// The largest manifest, lockfile or credentials file read: far above any real one.
constexpr uint64_t MAX_PROJECT_FILE_BYTES = 16ull << 20;

// Reads a whole regular file (a link to one counts) of at most `maxBytes` bytes. False when
// it cannot be opened or read, is a folder, a device, a FIFO or a socket, or is larger:
// such a file is never read, so /dev/zero or a pipe cannot make the reader run forever.
bool readWholeFile(const std::string& path, std::string& content, uint64_t maxBytes = MAX_PROJECT_FILE_BYTES);

}  // namespace vsm
