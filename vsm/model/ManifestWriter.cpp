// vesk.toml text from the manifest model: a fixed layout, names sorted, and
// the entries the model does not know written back beside the known ones.
#include "vsm/model/Manifest.h"

#include "vsm/model/AtomicFile.h"

#include <algorithm>

namespace vsm {

namespace {

// Writes the key as it stands, without quoting, so it is for the fixed names used below; keys that
// come from the user go through keyLine().
void stringLine(std::string& out, const std::string& key, const std::string& value) {
    out += key + " = " + quoteTomlString(value) + "\n";
}

void arrayLine(std::string& out, const std::string& key, const std::vector<std::string>& values) {
    out += key + " = [";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += quoteTomlString(values[i]);
    }
    out += "]\n";
}

// The empty array must be ruled out by hand: std::all_of is true for it, and writing it as
// sections would give no [[key]] at all and lose the entry. It is written as `key = []` instead,
// and an array that mixes tables with other values goes inline too.
bool isArrayOfTables(const TomlValue& value) {
    return value.isArray() && !value.asArray().empty() &&
           std::all_of(value.asArray().begin(), value.asArray().end(),
                       [](const TomlValue& element) { return element.isTable(); });
}

void keyLine(std::string& out, const std::string& key, const TomlValue& value) {
    out += tomlKey(key) + " = " + value.serializeInline() + "\n";
}

// Key lines for every entry; nested tables inline.
void inlineLines(std::string& out, const TomlTable& table) {
    for (const std::string& key : sortedKeys(table)) keyLine(out, key, table.at(key));
}

// An unknown table as a section under `header`, its own sub-tables as further
// sections where their keys allow a dotted header, else inline.
void tableSection(std::string& out, const std::string& header, const TomlValue& table) {
    // Plain keys are written before sub-tables, since a key line after a sub-table's header would
    // belong to that sub-table. A table `t` with a = 1 and a sub-table b holding c = 2 gives [t],
    // a = 1, [t.b], c = 2.
    std::vector<std::string> sections, plain;
    for (const std::string& key : sortedKeys(table.asTable()))
        (table.asTable().at(key).isTable() ? sections : plain).push_back(key);
    // A table that only holds tables needs no header of its own: theirs make it.
    if (!plain.empty() || sections.empty()) out += "\n[" + header + "]\n";
    for (const std::string& key : plain) keyLine(out, key, table.asTable().at(key));
    // `header` arrives already quoted where needed, so only the new part goes through tomlKey().
    for (const std::string& key : sections) tableSection(out, header + "." + tomlKey(key), table.asTable().at(key));
}

// Sorting makes the text independent of the map's own order. An empty map writes no header.
void dependencyBlock(std::string& out, const char* header, const DependencyMap& dependencies) {
    std::vector<std::string> names;
    for (const auto& entry : dependencies) names.push_back(entry.first);
    if (names.empty()) return;
    std::sort(names.begin(), names.end());
    out += std::string("[") + header + "]\n";
    for (const std::string& name : names) out += tomlKey(name) + " = " + dependencies.at(name).toManifestValue() + "\n";
    out += "\n";
}

}  // namespace

std::string Manifest::toString() const {
    std::string out;

    // Plain keys at the top level must come before the first header.
    bool wroteTopLevelKeys = false;
    for (const std::string& key : sortedKeys(extraTopLevel)) {
        const TomlValue& value = extraTopLevel.at(key);
        // The last loop applies the same two tests, so each extra entry is written in exactly one
        // of the two places.
        if (value.isTable() || isArrayOfTables(value)) continue;
        keyLine(out, key, value);
        wroteTopLevelKeys = true;
    }
    if (wroteTopLevelKeys) out += "\n";

    if (isWorkspace) {
        out += "[workspace]\n";
        arrayLine(out, "members", workspaceMembers);
        inlineLines(out, extraWorkspace);
        out += "\n";
    }

    // An empty name means there is no package, as in a manifest that only describes a workspace;
    // the other package fields and extraPackage are then not written.
    if (!package.name.empty()) {
        out += "[package]\n";
        stringLine(out, "name", package.name);
        stringLine(out, "version", package.version.toString());
        stringLine(out, "edition", package.edition);
        // From here on, empty fields are left out, while name, version and edition are always
        // stated.
        if (!package.description.empty()) stringLine(out, "description", package.description);
        if (!package.authors.empty()) arrayLine(out, "authors", package.authors);
        if (!package.license.empty()) stringLine(out, "license", package.license);
        if (!package.repository.empty()) stringLine(out, "repository", package.repository);
        if (!package.homepage.empty()) stringLine(out, "homepage", package.homepage);
        if (!package.readme.empty()) stringLine(out, "readme", package.readme);
        if (!package.keywords.empty()) arrayLine(out, "keywords", package.keywords);
        if (!package.categories.empty()) arrayLine(out, "categories", package.categories);
        inlineLines(out, extraPackage);
        out += "\n";
    }

    dependencyBlock(out, "dependencies", dependencies);
    dependencyBlock(out, "dev-dependencies", devDependencies);
    dependencyBlock(out, "build-dependencies", buildDependencies);

    bool hasRelease = optimize || !extraBuildRelease.empty();
    // With the default entry, no release settings and no extra keys the section is left out; once
    // it is written for any reason, the entry is stated too.
    if (entry != "src/main.vesk" || hasRelease || !extraBuild.empty()) {
        out += "[build]\n";
        stringLine(out, "entry", entry);
        // Has to come before [build.release], whose header would otherwise claim these keys.
        inlineLines(out, extraBuild);
        if (hasRelease) {
            out += "\n[build.release]\n";
            if (optimize) out += "optimize = true\n";
            inlineLines(out, extraBuildRelease);
        }
    }

    // Unknown tables last, each section after an empty line.
    for (const std::string& key : sortedKeys(extraTopLevel)) {
        const TomlValue& value = extraTopLevel.at(key);
        if (value.isTable()) {
            tableSection(out, tomlKey(key), value);
        } else if (isArrayOfTables(value)) {
            for (const TomlValue& element : value.asArray()) {
                // Each element opens its own header, and its nested tables stay inline, so they
                // remain part of that element.
                out += "\n[[" + tomlKey(key) + "]]\n";
                inlineLines(out, element.asTable());
            }
        }
    }
    return out;
}

// The whole text is built before the file is touched; the result and `error` are those of the
// atomic write.
bool Manifest::saveToFile(const std::string& path, std::string* error) const {
    return writeFileAtomically(path, toString(), error);
}

}  // namespace vsm
