/*
 * Converts one dependency entry between its TOML form and a DependencySpec. parse accepts a
 * version string or a table, and both writers use the short string form when a registry dependency
 * has no additional keys. Keys the model does not know travel through `extra`, so a parsed entry
 * keeps them when it is written again.
 */
#include "vsm/model/DependencySpec.h"

#include <algorithm>

namespace vsm {

namespace {

// A key listed here is left out of `extra`, so a new one also needs handling in parse and in both
// writers, or its value is lost.
const char* const KNOWN_KEYS[] = {"path", "git", "branch", "tag", "rev", "version"};

bool isKnownKey(const std::string& key) {
    return std::find(std::begin(KNOWN_KEYS), std::end(KNOWN_KEYS), key) != std::end(KNOWN_KEYS);
}

// "*" needs no version key: an entry without one gets the default constraint, which accepts every
// version.
bool hasVersionPair(const Constraint& constraint) {
    std::string text = constraint.toString();
    return !text.empty() && text != "*";
}

}  // namespace

// Gives nullopt when the value is neither a string nor a table or when its version cannot be
// parsed.
std::optional<DependencySpec> DependencySpec::parse(const std::string& name, const TomlValue& value) {
    DependencySpec spec;
    spec.name = name;
    if (value.isString()) {
        auto constraint = Constraint::parse(value.asString());
        if (!constraint) return std::nullopt;
        spec.constraint = std::move(*constraint);
        return spec;
    }
    if (!value.isTable()) return std::nullopt;

    // `path` is tested first and wins over `git`; a table with neither stays a registry
    // dependency.
    if (value.contains("path")) {
        spec.kind = DependencyKind::Path;
        spec.path = value.getString("path");
    } else if (value.contains("git")) {
        spec.kind = DependencyKind::Git;
        spec.git = value.getString("git");
        spec.branch = value.getString("branch");
        spec.tag = value.getString("tag");
        spec.rev = value.getString("rev");
    }
    if (value.contains("version")) {
        auto constraint = Constraint::parse(value.getString("version"));
        if (!constraint) return std::nullopt;
        spec.constraint = std::move(*constraint);
    }
    for (const auto& [key, entry] : value.asTable())
        if (!isKnownKey(key)) spec.extra.emplace(key, entry);
    return spec;
}

TomlValue DependencySpec::toToml() const {
    // A registry dependency that has additional keys needs the table form, since a plain string
    // has no room for them.
    if (kind == DependencyKind::Registry && extra.empty()) return TomlValue(constraint.toString());
    TomlValue table{TomlTable()};
    if (hasVersionPair(constraint)) table.set("version", constraint.toString());
    if (kind == DependencyKind::Path) table.set("path", path);
    if (kind == DependencyKind::Git) {
        table.set("git", git);
        if (!branch.empty()) table.set("branch", branch);
        if (!tag.empty()) table.set("tag", tag);
        if (!rev.empty()) table.set("rev", rev);
    }
    for (const auto& [key, entry] : extra) table.set(key, entry);
    return table;
}

// Builds the same entry as toToml, but as text on one line with a fixed key order: the location,
// the version, then the additional keys in sorted order. A registry entry with version "~0.3" and
// optional = false becomes { version = "~0.3", optional = false }.
std::string DependencySpec::toManifestValue() const {
    std::vector<std::string> extraKeys = sortedKeys(extra);
    if (kind == DependencyKind::Registry && extraKeys.empty()) return quoteTomlString(constraint.toString());
    std::string pairs;
    auto add = [&pairs](const std::string& key, const std::string& valueText) {
        // `pairs` is empty only before the first pair, so no comma leads or trails.
        pairs += pairs.empty() ? "" : ", ";
        pairs += key + " = " + valueText;
    };
    if (kind == DependencyKind::Path) add("path", quoteTomlString(path));
    if (kind == DependencyKind::Git) {
        add("git", quoteTomlString(git));
        if (!branch.empty()) add("branch", quoteTomlString(branch));
        if (!tag.empty()) add("tag", quoteTomlString(tag));
        if (!rev.empty()) add("rev", quoteTomlString(rev));
    }
    if (hasVersionPair(constraint)) add("version", quoteTomlString(constraint.toString()));
    // Unlike the fixed names above, these keys come from the manifest and may need quoting, so
    // they go through tomlKey.
    for (const std::string& key : extraKeys) add(tomlKey(key), extra.at(key).serializeInline());
    return "{ " + pairs + " }";
}

}  // namespace vsm
