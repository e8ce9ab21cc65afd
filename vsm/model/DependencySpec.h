#pragma once

#include "vsm/model/Constraint.h"
#include "vsm/model/Toml.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vsm {

enum class DependencyKind : int32_t { Registry = 0, Path = 1, Git = 2 };

// A dependency as a manifest declares it.
struct DependencySpec {
    std::string name;
    Constraint constraint;
    DependencyKind kind = DependencyKind::Registry;
    std::string path;
    std::string git;
    std::string branch;
    std::string tag;
    std::string rev;
    // Keys of a table-form entry that the model does not know; written back as they came.
    TomlTable extra;

    static std::optional<DependencySpec> parse(const std::string& name, const TomlValue& value);
    TomlValue toToml() const;
    // The right-hand side of this entry's line in vesk.toml.
    std::string toManifestValue() const;
};

}  // namespace vsm
