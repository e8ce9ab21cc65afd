#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::stdlib {

// One match: byte offsets from the start of the searched text; groups[0] is the whole match
// and a group that took no part is an empty string.
class RegexMatch {
public:
    bool matched = false;
    std::string value;
    int32_t start = 0;
    int32_t end = 0;
    int32_t length = 0;
    std::vector<std::string> groups;
};

} // namespace vesk::stdlib
