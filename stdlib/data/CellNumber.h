#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vesk::stdlib {

// A data frame cell read as a number: not empty, and strtod (C locale) converts it to its very
// end. Leading blanks, signs, exponents, hexadecimal, inf and nan count; anything trailing does not.
inline std::optional<double> cellNumber(const std::string& cell) {
    if (cell.empty()) return std::nullopt;
    const char* start = cell.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    if (end == start || end != start + cell.size()) return std::nullopt;
    return value;
}

// Sort key of a cell in a total order: empty cells, then numbers by value, then not-a-number
// cells, then all other texts byte by byte. Mixed columns therefore sort consistently.
struct CellKey {
    enum Rank : int { Empty = 0, Number = 1, NotANumber = 2, Text = 3 };
    Rank rank;
    double number;

    static CellKey of(const std::string& cell) {
        if (cell.empty()) return {Empty, 0.0};
        if (auto number = cellNumber(cell)) return std::isnan(*number) ? CellKey{NotANumber, 0.0} : CellKey{Number, *number};
        return {Text, 0.0};
    }
};

} // namespace vesk::stdlib
