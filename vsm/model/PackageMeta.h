/*
 * Holds a package's descriptive fields as plain values, with defaults for version, edition,
 * license and readme; the other fields start empty.
 */
#pragma once

#include "vsm/model/Version.h"

#include <string>
#include <vector>

namespace vsm {

// The [package] table of a manifest.
struct PackageMeta {
    // While empty, Manifest::toString() writes no [package] table.
    std::string name;
    Version version{0, 1, 0};
    std::string edition = "1";
    std::string description;
    std::vector<std::string> authors;
    std::string license = "MIT";
    std::string repository;
    std::string homepage;
    std::vector<std::string> keywords;
    std::vector<std::string> categories;
    std::string readme = "README.md";
};

}  // namespace vsm
