#pragma once

#include "vsm/model/Comparator.h"

#include <optional>
#include <string>
#include <vector>

namespace vsm {

// A version requirement: every comparator must accept a version. `raw` keeps
// the text as written (trimmed) so that it prints back unchanged.
struct Constraint {
    std::vector<Comparator> comparators{Comparator{}};
    std::string raw = "*";

    Constraint() = default;
    Constraint(std::vector<Comparator> comparators, std::string raw);

    static Constraint any();
    static std::optional<Constraint> parse(const std::string& text);

    bool matches(const Version& version) const;
    std::string toString() const;
};

}  // namespace vsm
