#pragma once

#include "vsm/model/Manifest.h"

#include <optional>
#include <string>

namespace vsm {

// Edits one dependency of vesk.toml in the file's own text, so that comments,
// key order and layout stay as the user wrote them. Each edit gives no text
// when the file's shape is beyond a line edit (a dependency table written as
// one inline table); the caller then writes the whole manifest.
class ManifestEditor {
public:
    // `valueText` is the TOML text of the dependency's value.
    static std::optional<std::string> setDependency(const std::string& text, const std::string& table,
                                                    const std::string& name, const std::string& valueText);
    static std::optional<std::string> removeDependency(const std::string& text, const std::string& table,
                                                       const std::string& name);

    // The text of `edited`, which differs from the manifest read from
    // `original` only in the entry `name` of `table`: the line edit when it
    // reads back as `edited` does, else the whole manifest written afresh.
    static std::string textFor(const std::string& original, const Manifest& edited, const std::string& table,
                               const std::string& name);
};

}  // namespace vsm
