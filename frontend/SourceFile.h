#pragma once

#include <string>

namespace vesk {

// Reads a whole file as bytes, as every reader of Vesk source does (commands, module loaders,
// the formatter). False, with the reason in error, when the path is missing, is a directory or
// cannot be read: an unreadable path must never pass for an empty source. text is then empty.
bool readSourceFile(const std::string& path, std::string& text, std::string& error);

} // namespace vesk
