// Writes manifests and lockfiles through the vsm writers into a folder, each
// beside a JSON dump of what vsm's own reader makes of it, so that the test
// can check that Python's tomllib reads the same values.
#include "vsm/model/AtomicFile.h"
#include "vsm/model/DependencyGraph.h"
#include "vsm/model/Lockfile.h"
#include "vsm/model/Manifest.h"

#include <cstdio>
#include <string>

using namespace vsm;

namespace {

// Walks the text as unsigned char: with a signed char, the UTF-8 bytes from 0x80 up would be
// negative, pass the test for less than 0x20 and be escaped as control characters. As it is, they
// reach the last branch and are copied unchanged.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Calls itself for the elements of arrays and tables. Table keys come from sortedKeys, so the dump
// does not depend on how the table stores them.
std::string toJson(const TomlValue& value) {
    switch (value.type()) {
        case TomlType::String: return jsonString(value.asString());
        case TomlType::Integer: return std::to_string(value.asInteger());
        case TomlType::Boolean: return value.asBoolean() ? "true" : "false";
        case TomlType::Array: {
            std::string out = "[";
            // The opening bracket alone makes the size 1, so a size above 1 means that an element
            // was already written: for 1 and 2 the text goes from "[" to "[1" to "[1,2".
            for (const TomlValue& element : value.asArray()) out += (out.size() > 1 ? "," : "") + toJson(element);
            return out + "]";
        }
        case TomlType::Table: {
            std::string out = "{";
            for (const std::string& key : sortedKeys(value.asTable()))
                out += (out.size() > 1 ? "," : "") + jsonString(key) + ":" + toJson(value.asTable().at(key));
            return out + "}";
        }
    }
    // Reached only when the type is none of the cases above.
    return "null";
}

// Parses the text before writing, so a text that vsm cannot read leaves neither file behind. The
// JSON is made from the parsed text and not from the object that was printed, and it is skipped
// when the first write fails.
bool emit(const std::string& folder, const std::string& name, const std::string& text) {
    auto document = TomlValue::parse(text);
    if (!document) {
        std::fprintf(stderr, "vsm cannot read its own %s\n", name.c_str());
        return false;
    }
    return writeFileAtomically(folder + "/" + name, text) &&
           writeFileAtomically(folder + "/" + name + ".json", toJson(*document) + "\n");
}

// In the first three samples the C++ compiler turns \n into line ends. The last is a raw literal,
// so its backslash sequences reach the TOML parser as written. Its count is the smallest 64-bit
// signed integer, whose digits without the sign would not fit the type.
const char* const MANIFESTS[] = {
    "[package]\nname = \"demo\"\n",
    "[workspace]\nmembers = []\n",
    "[workspace]\nmembers = [\"core\", \"cli\"]\nresolver = 2\n[package]\nname = \"root\"\n",
    R"([package]
name = "full"
version = "1.2.3-rc.1+build.9"
edition = "2"
description = "quote \" backslash \\ tab \t newline \n unicode \u00e9 caf\u00e9 — ✓"
authors = ["Ann <ann@example.org>", "Bob \\ Co"]
license = ""
repository = "https://example.org/full"
homepage = "https://full.example.org"
readme = "DOCS.md"
keywords = ["cli", "tool"]
categories = ["dev"]
main = "src/lib.vesk"
lib = { path = "src", public = true }
[package.metadata]
docs = true
count = -9223372036854775808
[dependencies]
Zed = "^1"
web = ">= 1.0, < 2"
local = { path = "../local dir", version = "1" }
repo = { git = "https://x/repo.git", branch = "main", tag = "v1", rev = "abc" }
util = { version = "~0.3", features = ["fast", "small"], optional = false }
[dev-dependencies]
check = "*"
[build-dependencies]
gen = "1.*"
[build]
entry = "bin/full.vesk"
jobs = 4
[build.release]
optimize = true
strip = true
[tool.fmt]
width = 100
[tool.fmt.rules]
tabs = false
[[bin]]
name = "one"
path = "a\\b"
[[bin]]
name = "two"
)",
};

// Builds a graph of four nodes whose names mix upper and lower case and are not added in sorted
// order. With `odd` set, only the url node differs: its source holds backslashes and quotes, and
// its dependency ends in a backslash and names no node of the graph.
Lockfile sampleLockfile(bool odd) {
    DependencyGraph graph;
    graph.root = "app";
    DependencyNode root;
    root.name = "app";
    root.isRoot = true;
    root.dependencies = {"web", "Log"};
    graph.addNode(root);
    DependencyNode web;
    web.name = "web";
    // The result is dereferenced unchecked, so this literal must stay a version that
    // Version::parse accepts.
    web.version = *Version::parse("2.1.0-beta.1+b7");
    web.source = "registry+https://registry.example.org";
    web.checksum = "sha256:" + std::string(64, 'a');
    web.dependencies = {"url", "Log"};
    graph.addNode(web);
    DependencyNode log;
    log.name = "Log";
    log.version = Version(0, 4, 1);
    graph.addNode(log);
    DependencyNode url;
    url.name = odd ? "url" : "url";
    url.version = Version(1, 0, 3);
    url.source = odd ? "local+C:\\pkgs\\url \"copy\"" : "registry+https://registry.example.org";
    url.dependencies = {odd ? "weird\\" : "Log"};
    graph.addNode(url);
    return Lockfile::fromGraph(graph);
}

}  // namespace

// Returns 2 for wrong usage, 1 when a sample fails and 0 otherwise. The folder must already exist,
// since nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vsm_writer_samples <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = true;
    int index = 0;
    for (const char* text : MANIFESTS) {
        std::string error;
        auto manifest = Manifest::fromString(text, &error);
        if (!manifest) {
            std::fprintf(stderr, "sample manifest %d: %s\n", index, error.c_str());
            return 1;
        }
        // The index grows only after a sample was parsed, so the error message above and the file
        // name count alike, from manifest0.toml on. `&=` does not short-circuit: after a failed
        // emit the remaining samples are still written and the failure shows in the exit code.
        ok &= emit(folder, "manifest" + std::to_string(index++) + ".toml", manifest->toString());
    }
    ok &= emit(folder, "empty.lock", Lockfile().toString());
    ok &= emit(folder, "graph.lock", sampleLockfile(false).toString());
    ok &= emit(folder, "odd.lock", sampleLockfile(true).toString());
    return ok ? 0 : 1;
}
