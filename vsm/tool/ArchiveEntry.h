#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsm {

// One file of a .vsm archive; a name ending in "/" is a folder entry.
struct ArchiveEntry {
    std::string path;
    std::vector<uint8_t> data;
};

}  // namespace vsm
