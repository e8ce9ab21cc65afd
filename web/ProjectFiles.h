#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vesk {

// Writes `text` byte for byte, creating missing parent folders. False, with the reason in
// `error`, when any step fails: a file left unwritten must never pass for success.
bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error);

// The whole file, bytes unchanged; nothing (the reason in `error`) when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& error);

} // namespace vesk
