#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vsm {

// A semantic version. The build text never takes part in ordering or equality.
struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> prerelease;
    std::string build;

    Version() = default;
    Version(uint64_t major, uint64_t minor, uint64_t patch, std::vector<std::string> prerelease = {},
            std::string build = {});

    static std::optional<Version> parse(const std::string& text);
    std::string toString() const;

    bool operator==(const Version& other) const;
    bool operator<(const Version& other) const;

    // -1, 0 or 1. Numeric identifiers compare as numbers of any length.
    static int comparePrerelease(const std::vector<std::string>& a, const std::vector<std::string>& b);
};

}  // namespace vsm
