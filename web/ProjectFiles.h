#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vesk {

// Writes `text` byte for byte, creating missing parent folders. The text goes into a new file
// beside `path` that then takes its place, so a link at `path` is replaced, never written
// through, and a reader sees the old file or the new one whole, never a part. False, with the
// reason in `error`, when any step fails: a file left unwritten must never pass for success.
bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error);

// Copies the file `source` (a link there is followed) to `target` the way writeTextFile
// writes, so a link at `target` is replaced, never written through.
bool copyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);

// The whole file, bytes unchanged; nothing (the reason in `error`) when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& error);

} // namespace vesk
