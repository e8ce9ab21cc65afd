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
    // Why the relative `name` cannot be made below the absolute `folder`: a part of it
    // longer than a file name may be, or a whole path longer than a path may be. Empty
    // when it can.
    static std::string whyNotCreatable(const std::filesystem::path& folder, const std::string& name);
    // Not empty, not "." or "..", and free of "/", backslash and NUL: usable as one folder or file name.
    static bool isPlainComponent(const std::string& text);
};

}  // namespace vsm
