#pragma once

#include <string>

namespace vesk::fmt {

// Replaces the file's contents with text without ever leaving it truncated or half written:
// the text goes to a temporary file in the same folder, which is then renamed over the
// file (over the target of a symbolic link, keeping the link), with the old permissions.
// False, with the reason in error, when that fails; the file is then left as it was.
bool replaceFileText(const std::string& path, const std::string& text, std::string& error);

} // namespace vesk::fmt
