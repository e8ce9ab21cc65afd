// Reading vesk.toml into the manifest model, and the package-name rules.
#include "vsm/model/Manifest.h"

#include "vsm/model/AtomicFile.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

namespace vsm {

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::vector<std::string> stringElements(const TomlValue* value) {
    std::vector<std::string> out;
    if (!value || !value->isArray()) return out;
    for (const TomlValue& element : value->asArray())
        if (element.isString()) out.push_back(element.asString());
    return out;
}

// Copies every entry of `table` whose key is not in `known`.
TomlTable unknownEntries(const TomlValue& table, std::initializer_list<const char*> known) {
    TomlTable out;
    for (const auto& entry : table.asTable()) {
        const std::string& key = entry.first;
        bool isKnown = std::any_of(known.begin(), known.end(), [&key](const char* k) { return key == k; });
        if (!isKnown) out.emplace(key, entry.second);
    }
    return out;
}

// The constraint text a dependency entry gives, if any: the string itself, or the string
// under "version" of a table (a version of another type reads as no constraint).
const std::string* constraintText(const TomlValue& value) {
    if (value.isString()) return &value.asString();
    if (!value.isTable()) return nullptr;
    const TomlValue* version = value.get("version");
    return version && version->isString() ? &version->asString() : nullptr;
}

// Entries of other types are dropped; an entry whose constraint does not read fails the
// whole manifest, since dropping it would leave the program without a package it asked for.
bool readDependencies(const TomlValue& document, const char* key, DependencyMap& into, std::string* error) {
    const TomlValue* table = document.get(key);
    if (!table || !table->isTable()) return true;
    for (const auto& [name, value] : table->asTable()) {
        if (auto spec = DependencySpec::parse(name, value)) {
            into.emplace(name, std::move(*spec));
        } else if (const std::string* text = constraintText(value)) {
            return fail(error, "Invalid version constraint '" + *text + "' for dependency '" + name + "' in [" +
                                   key + "].");
        }
    }
    return true;
}

bool readPackage(const TomlValue& table, Manifest& manifest, std::string* error) {
    if (!table.isTable()) return fail(error, "The [package] section must be a table.");
    PackageMeta& meta = manifest.package;
    std::string name = table.getString("name");
    std::string reason;
    if (!Manifest::isValidPackageName(name, &reason))
        return fail(error, "Invalid package name '" + name + "': " + reason);
    meta.name = name;
    std::string versionText = table.getString("version", "0.1.0");
    auto version = Version::parse(versionText);
    if (!version) return fail(error, "Invalid package version '" + versionText + "'.");
    meta.version = std::move(*version);
    meta.edition = table.getString("edition", "1");
    meta.description = table.getString("description");
    meta.license = table.getString("license", "MIT");
    meta.repository = table.getString("repository");
    meta.homepage = table.getString("homepage");
    meta.readme = table.getString("readme", "README.md");
    meta.authors = stringElements(table.get("authors"));
    meta.keywords = stringElements(table.get("keywords"));
    meta.categories = stringElements(table.get("categories"));
    manifest.extraPackage = unknownEntries(table, {"name", "version", "edition", "description", "license",
                                                   "repository", "homepage", "readme", "authors", "keywords",
                                                   "categories"});
    return true;
}

void readBuild(const TomlValue& build, Manifest& manifest) {
    manifest.entry = build.getString("entry", "src/main.vesk");
    manifest.extraBuild = unknownEntries(build, {"entry", "release"});
    const TomlValue* release = build.get("release");
    if (!release) return;
    if (!release->isTable()) {
        manifest.extraBuild.emplace("release", *release);
        return;
    }
    const TomlValue* optimize = release->get("optimize");
    manifest.optimize = optimize && optimize->isBoolean() && optimize->asBoolean();
    manifest.extraBuildRelease = unknownEntries(*release, {"optimize"});
}

}  // namespace

std::optional<Manifest> Manifest::fromString(const std::string& text, std::string* error) {
    auto document = TomlValue::parse(text, error);
    if (!document) return std::nullopt;

    Manifest manifest;
    if (const TomlValue* workspace = document->get("workspace")) {
        manifest.isWorkspace = true;
        if (workspace->isTable()) {
            manifest.workspaceMembers = stringElements(workspace->get("members"));
            manifest.extraWorkspace = unknownEntries(*workspace, {"members"});
        }
    }
    if (const TomlValue* package = document->get("package")) {
        if (!readPackage(*package, manifest, error)) return std::nullopt;
    } else if (!manifest.isWorkspace) {
        fail(error, "Manifest must contain either [package] or [workspace] section.");
        return std::nullopt;
    }
    if (!readDependencies(*document, "dependencies", manifest.dependencies, error) ||
        !readDependencies(*document, "dev-dependencies", manifest.devDependencies, error) ||
        !readDependencies(*document, "build-dependencies", manifest.buildDependencies, error))
        return std::nullopt;
    if (const TomlValue* build = document->get("build"); build && build->isTable()) readBuild(*build, manifest);

    manifest.extraTopLevel = unknownEntries(
        *document, {"workspace", "package", "dependencies", "dev-dependencies", "build-dependencies", "build"});
    return manifest;
}

std::optional<Manifest> Manifest::fromFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readWholeFile(path, text)) {
        fail(error, "Could not open manifest file: " + path);
        return std::nullopt;
    }
    return fromString(text, error);
}

bool Manifest::isValidPackageName(const std::string& name, std::string* reason) {
    static const std::unordered_set<std::string> reserved = {
        "std",  "core",  "vesk",  "vsm",    "test", "main",    "null", "true",  "false",
        "int",  "float", "string", "bool",  "boolean", "void", "any",  "class", "function"};
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

    if (name.empty()) return fail(reason, "package name cannot be empty");
    if (name.size() > 64) return fail(reason, "package name exceeds maximum length of 64 characters");
    if (!isLetter(name[0])) return fail(reason, "package name must start with an ASCII letter");
    if (reserved.count(name)) return fail(reason, "package name '" + name + "' is a reserved identifier");
    for (char c : name) {
        if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_')
            return fail(reason, "package name may only contain alphanumeric characters, hyphens, and underscores");
        if (c >= 'A' && c <= 'Z') return fail(reason, "package name should be lowercase");
    }
    return true;
}

void Manifest::addDependency(const DependencySpec& spec) { dependencies[spec.name] = spec; }

bool Manifest::removeDependency(const std::string& name) { return dependencies.erase(name) > 0; }

}  // namespace vsm
