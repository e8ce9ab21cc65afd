#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The candidate a misspelt `wanted` most likely meant: the same name in another letter case,
// else the one fewest single-letter edits away, when that is at most a third of its length
// (rounded up). Empty when none is near. Ties go to the first candidate.
std::string nearestName(std::string_view wanted, const std::vector<std::string_view>& candidates);

} // namespace vesk
