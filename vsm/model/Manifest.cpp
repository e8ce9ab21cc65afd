// Reading vesk.toml into the manifest model, and the package-name rules.
#include "vsm/model/Manifest.h"

#include "vsm/model/AtomicFile.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

namespace vsm {

namespace {

// Stores the message if the caller wants one and returns false, so a check can report and leave in
// one statement. It also serves the name rules, where the text goes to `reason`.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// A missing value or one that is no array gives an empty list, and elements that are not texts are
// passed over. readPackage checks its arrays beforehand, so nothing is passed over there.
std::vector<std::string> stringElements(const TomlValue* value) {
    std::vector<std::string> out;
    if (!value || !value->isArray()) return out;
    for (const TomlValue& element : value->asArray())
        if (element.isString()) out.push_back(element.asString());
    return out;
}

// The names carry their article because they are put straight after "not" in the messages.
const char* typeName(const TomlValue& value) {
    switch (value.type()) {
        case TomlType::String: return "a text";
        case TomlType::Integer: return "an integer";
        case TomlType::Boolean: return "a boolean";
        case TomlType::Array: return "an array";
        case TomlType::Table: return "a table";
    }
    return "a value";
}

// Copies every entry of `table` whose key is not in `known`, with a warning
// for each unless `quiet`.
TomlTable unknownEntries(const TomlValue& table, std::initializer_list<const char*> known, const std::string& where,
                         std::vector<std::string>& warnings, bool quiet = false) {
    TomlTable out;
    // Keys are visited in sorted order, so the warnings come out in the same order on each run
    // although the table itself promises none.
    for (const std::string& key : sortedKeys(table.asTable())) {
        bool isKnown = std::any_of(known.begin(), known.end(), [&key](const char* k) { return key == k; });
        if (isKnown) continue;
        out.emplace(key, table.asTable().at(key));
        if (quiet) continue;
        const TomlValue& value = table.asTable().at(key);
        // An empty `where` means the top level, where an unknown table is shown as a header: a
        // misspelt [biuld] gives "unknown table [biuld]". An unknown key foo inside [build] gives
        // "unknown key 'foo' in [build]".
        warnings.push_back(where.empty() && value.isTable()
                               ? "unknown table [" + tomlKey(key) + "] in vesk.toml is ignored"
                               : "unknown key '" + tomlKey(key) + "'" + (where.empty() ? "" : " in " + where) +
                                     " of vesk.toml is ignored");
    }
    return out;
}

// A dependency is a constraint text or a table of texts; anything else is
// refused by name rather than dropped, so no dependency goes missing unseen.
bool readDependency(const std::string& name, const TomlValue& value, const char* table, DependencyMap& into,
                    std::vector<std::string>& warnings, std::string* error) {
    std::string where = "dependency '" + name + "' in [" + table + "]";
    if (!value.isString() && !value.isTable())
        return fail(error, "The " + where + " must be a version text or a table, not " + typeName(value) + ".");
    if (value.isTable()) {
        // The kinds are checked before DependencySpec::parse runs, so that a number given as
        // `version` is reported by its key and kind and not as an invalid constraint.
        for (const char* key : {"version", "path", "git", "branch", "tag", "rev"}) {
            const TomlValue* field = value.get(key);
            if (field && !field->isString())
                return fail(error, std::string("The key '") + key + "' of the " + where + " must be a text, not " +
                                       typeName(*field) + ".");
        }
    }
    auto spec = DependencySpec::parse(name, value);
    if (!spec) {
        // For the message only: the constraint is the value itself in the short form and the
        // `version` key in the table form.
        const std::string& text = value.isString() ? value.asString() : value.getString("version");
        return fail(error, "Invalid version constraint '" + text + "' for dependency '" + name + "' in [" + table +
                               "].");
    }
    for (const std::string& key : sortedKeys(spec->extra))
        warnings.push_back("unknown key '" + tomlKey(key) + "' in the " + where + " of vesk.toml is ignored");
    // This must come last, because moving the spec takes away the `extra` table that the loop
    // above reads.
    into.emplace(name, std::move(*spec));
    return true;
}

// A missing table is no error and leaves `into` as it was. Names are read in sorted order and the
// first bad one ends the reading, so a file with several mistakes reports the same one each time.
bool readDependencies(const TomlValue& document, const char* key, Manifest& manifest, DependencyMap& into,
                      std::string* error) {
    const TomlValue* table = document.get(key);
    if (!table) return true;
    if (!table->isTable()) return fail(error, std::string("[") + key + "] must be a table, not " + typeName(*table) + ".");
    for (const std::string& name : sortedKeys(table->asTable()))
        if (!readDependency(name, table->asTable().at(name), key, into, manifest.warnings, error)) return false;
    return true;
}

// Checks the kinds of the known keys first, then the name and version, and fills the model on the
// way. On failure `manifest` may be half filled; fromString then throws it away.
bool readPackage(const TomlValue& table, Manifest& manifest, std::string* error) {
    if (!table.isTable()) return fail(error, "The [package] section must be a table.");
    // A known key of the wrong kind is refused: taking its default instead would change its meaning.
    for (const char* key : {"name", "version", "edition", "description", "license", "repository", "homepage",
                            "readme"}) {
        const TomlValue* value = table.get(key);
        if (value && !value->isString())
            return fail(error, std::string("The key '") + key + "' in [package] must be a text, not " +
                                   typeName(*value) + ".");
    }
    for (const char* key : {"authors", "keywords", "categories"}) {
        const TomlValue* value = table.get(key);
        if (!value) continue;
        bool texts = value->isArray();
        // `texts` guards the loop: for a value that is no array it is already false, so asArray is
        // not called. The loop also ends at the first element that is not a text.
        for (size_t i = 0; texts && i < value->asArray().size(); ++i) texts = value->asArray()[i].isString();
        if (!texts) return fail(error, std::string("The key '") + key + "' in [package] must be an array of texts.");
    }
    PackageMeta& meta = manifest.package;
    std::string name = table.getString("name");
    std::string reason;
    if (!Manifest::isValidPackageName(name, &reason))
        return fail(error, "Invalid package name '" + name + "': " + reason);
    meta.name = name;
    // A package without a version counts as 0.1.0. The default goes through the same parse as a
    // written version.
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
    // vesk itself reads entry, main and lib.
    manifest.extraPackage = unknownEntries(table, {"name", "version", "edition", "description", "license",
                                                   "repository", "homepage", "readme", "authors", "keywords",
                                                   "categories", "entry", "main", "lib"},
                                           "[package]", manifest.warnings);
    // These three were named as known above so that they bring no warning, which also kept them
    // out of the copied entries. They are added here so that they are not lost on saving.
    for (const char* key : {"entry", "main", "lib"})
        if (const TomlValue* value = table.get(key)) manifest.extraPackage.emplace(key, *value);
    return true;
}

// Runs only when the file has a [build] table; otherwise the defaults in Manifest stand. The
// default for `entry` is therefore written in both places, and the two must stay equal.
bool readBuild(const TomlValue& build, Manifest& manifest, std::string* error) {
    if (!build.isTable()) return fail(error, std::string("[build] must be a table, not ") + typeName(build) + ".");
    const TomlValue* entry = build.get("entry");
    if (entry && !entry->isString())
        return fail(error, std::string("The key 'entry' in [build] must be a text, not ") + typeName(*entry) + ".");
    manifest.entry = build.getString("entry", "src/main.vesk");
    // `release` is named as known because it is read below, where its own unknown keys go to a
    // separate table.
    manifest.extraBuild = unknownEntries(build, {"entry", "release"}, "[build]", manifest.warnings);
    const TomlValue* release = build.get("release");
    if (!release) return true;
    if (!release->isTable())
        return fail(error, std::string("[build.release] must be a table, not ") + typeName(*release) + ".");
    const TomlValue* optimize = release->get("optimize");
    if (optimize && !optimize->isBoolean())
        return fail(error, std::string("The key 'optimize' in [build.release] must be true or false, not ") +
                               typeName(*optimize) + ".");
    // A missing key gives false, the same as the default in Manifest.
    manifest.optimize = optimize && optimize->asBoolean();
    manifest.extraBuildRelease = unknownEntries(*release, {"optimize"}, "[build.release]", manifest.warnings);
    return true;
}

}  // namespace

// Reads the sections in a fixed order and returns nothing at the first error. Warnings travel
// inside the manifest, so a caller gets them only when the whole text was accepted.
std::optional<Manifest> Manifest::fromString(const std::string& text, std::string* error) {
    auto document = TomlValue::parse(text, error);
    if (!document) return std::nullopt;

    Manifest manifest;
    // This comes before [package] because a workspace may do without one, and the check below
    // relies on `isWorkspace`.
    if (const TomlValue* workspace = document->get("workspace")) {
        manifest.isWorkspace = true;
        if (workspace->isTable()) {
            manifest.workspaceMembers = stringElements(workspace->get("members"));
            manifest.extraWorkspace = unknownEntries(*workspace, {"members"}, "[workspace]", manifest.warnings);
        }
    }
    // A file may hold both sections. With [workspace] alone, `package` keeps its default contents.
    if (const TomlValue* package = document->get("package")) {
        if (!readPackage(*package, manifest, error)) return std::nullopt;
    } else if (!manifest.isWorkspace) {
        fail(error, "Manifest must contain either [package] or [workspace] section.");
        return std::nullopt;
    }
    // The || stops at the first table that fails, so a later one cannot overwrite its error
    // message.
    if (!readDependencies(*document, "dependencies", manifest, manifest.dependencies, error) ||
        !readDependencies(*document, "dev-dependencies", manifest, manifest.devDependencies, error) ||
        !readDependencies(*document, "build-dependencies", manifest, manifest.buildDependencies, error))
        return std::nullopt;
    if (const TomlValue* build = document->get("build"); build && !readBuild(*build, manifest, error))
        return std::nullopt;

    // The list must name each top-level table read above. One that is read but not named here
    // would also be reported as ignored and be kept a second time among the extras.
    manifest.extraTopLevel = unknownEntries(
        *document, {"workspace", "package", "dependencies", "dev-dependencies", "build-dependencies", "build"}, "",
        manifest.warnings);
    return manifest;
}

// Reads at most MAX_PROJECT_FILE_BYTES. A missing file gets its own message; for other failures
// the reason from readFileWhole follows the path. Errors in the text itself come from fromString
// and do not name the path.
std::optional<Manifest> Manifest::fromFile(const std::string& path, std::string* error) {
    std::string text, reason;
    FileRead read = readFileWhole(path, text, MAX_PROJECT_FILE_BYTES, &reason);
    if (read != FileRead::Read) {
        fail(error, read == FileRead::Missing ? "Could not open manifest file: " + path : path + " " + reason);
        return std::nullopt;
    }
    return fromString(text, error);
}

// The first rule broken gives the reason. The tests on the whole name come first, so "main" is
// called reserved, while "Main" is not in the set and is refused for its capital letter.
bool Manifest::isValidPackageName(const std::string& name, std::string* reason) {
    static const std::unordered_set<std::string> reserved = {
        "std",  "core",  "vesk",  "vsm",    "test", "main",    "null", "true",  "false",
        "int",  "float", "string", "bool",  "boolean", "void", "any",  "class", "function"};
    // Plain ranges are used because the isalpha family depends on the locale and is undefined for
    // negative char values.
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

    if (name.empty()) return fail(reason, "package name cannot be empty");
    // size() counts bytes, which equals characters for any name that passes, since the loop below
    // lets only ASCII through.
    if (name.size() > 64) return fail(reason, "package name exceeds maximum length of 64 characters");
    if (!isLetter(name[0])) return fail(reason, "package name must start with an ASCII letter");
    if (reserved.count(name)) return fail(reason, "package name '" + name + "' is a reserved identifier");
    for (char c : name) {
        // Capitals count as letters here, so that they reach the next test and get the message
        // about lowercase.
        if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_')
            return fail(reason, "package name may only contain alphanumeric characters, hyphens, and underscores");
        if (c >= 'A' && c <= 'Z') return fail(reason, "package name should be lowercase");
    }
    return true;
}

// Accepts names that isValidPackageName refuses: "2d-Tools" passes although it starts with a digit
// and has a capital, and reserved words pass too. The empty test must stay ahead of the look at
// the first character.
bool Manifest::isValidDependencyName(const std::string& name, std::string* reason) {
    auto isAlnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (name.empty()) return fail(reason, "a package name cannot be empty");
    if (name.size() > 64) return fail(reason, "a package name has at most 64 characters");
    if (!isAlnum(name[0])) return fail(reason, "a package name starts with an ASCII letter or digit");
    for (char c : name)
        if (!isAlnum(c) && c != '-' && c != '_')
            return fail(reason, "a package name holds only ASCII letters, digits, hyphens and underscores");
    return true;
}

// Files the spec under its own `name`, which must be set, and replaces an entry of that name. The
// development and build dependencies are not touched.
void Manifest::addDependency(const DependencySpec& spec) { dependencies[spec.name] = spec; }

// Returns false when [dependencies] has no such name; like addDependency, it leaves the other two
// maps alone.
bool Manifest::removeDependency(const std::string& name) { return dependencies.erase(name) > 0; }

}  // namespace vsm
