#pragma once

#include <filesystem>
#include <string>

namespace vsm {

// Checks that keep unpacked archive entries inside their target folder.
class PathSecurity {
public:
    // A relative name that never climbs above its starting folder.
    static bool isSafeRelativePath(const std::string& name);
    // The candidate is the base itself or lies below it, symbolic links resolved.
    static bool isPathWithin(const std::filesystem::path& candidate, const std::filesystem::path& base);
    static std::filesystem::path sanitizeRelativePath(const std::string& text);
    // Not empty, not "." or "..", and free of "/", backslash and NUL: usable as one folder or file name.
    static bool isPlainComponent(const std::string& text);
};

}  // namespace vsm
