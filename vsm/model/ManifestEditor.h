#pragma once

#include "vsm/model/Manifest.h"

#include <optional>
#include <string>

namespace vsm {

// Edits one dependency of vesk.toml in the file's own text, so that comments,
// key order, layout, line ends and a byte-order mark stay as the user wrote
// them. A dependency table may be a [table], dotted keys, or one inline table.
class ManifestEditor {
public:
    // `valueText` is the TOML text of the dependency's value. Each edit gives
    // no text when `text` is no TOML document.
    static std::optional<std::string> setDependency(const std::string& text, const std::string& table,
                                                    const std::string& name, const std::string& valueText);
    static std::optional<std::string> removeDependency(const std::string& text, const std::string& table,
                                                       const std::string& name);

    // The text of `edited`, which differs from the manifest read from
    // `original` only in the entry `name` of `table`. Throws VsmException when
    // the edit does not read back as `edited` does: the user's file is never
    // written afresh.
    static std::string textFor(const std::string& original, const Manifest& edited, const std::string& table,
                               const std::string& name);
};

}  // namespace vsm
