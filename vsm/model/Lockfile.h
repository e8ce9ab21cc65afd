#pragma once

#include "vsm/model/Version.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vsm {

struct DependencyGraph;

struct LockedPackage {
    std::string name;
    Version version;
    std::string source;
    std::string checksum;
    std::vector<std::string> dependencies;
};

// The contents of vesk.lock.
struct Lockfile {
    int32_t version = 1;
    std::vector<LockedPackage> packages;

    std::string toString() const;
    // Replaces the file through a temporary file; false (with `error`) when it
    // could not be written whole, and the old file is then left as it was.
    bool saveToFile(const std::string& path, std::string* error = nullptr) const;

    // Empty when the text is not a lockfile; `error` then says where.
    static std::optional<Lockfile> fromString(const std::string& text, std::string* error = nullptr);
    static std::optional<Lockfile> fromFile(const std::string& path, std::string* error = nullptr);
    static Lockfile fromGraph(const DependencyGraph& graph);

    const LockedPackage* findPackage(const std::string& name) const;
};

}  // namespace vsm
