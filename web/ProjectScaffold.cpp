/*
 * Creates a new web project on disk: a root folder with a TOML manifest, a starter component, a
 * global style sheet and empty folders for the user's own files. The target is checked first, then
 * the folders are made, then the files are written through writeTextFile, and the success text is
 * printed last. The first failing step prints its reason to stderr and ends the run with 1. The
 * entry path in the manifest must stay the same as the path the starter component is written to.
 */
#include "web/WebProject.h"

#include "web/ProjectFiles.h"

#include <filesystem>
#include <iostream>
#include <string_view>

namespace vesk {

namespace fs = std::filesystem;

namespace {

// The VESK delimiter is needed: the border value below holds a parenthesis directly followed by a
// quote, which would end a raw string without a delimiter. The text starts right after the opening
// parenthesis, so the written file has no blank first line.
constexpr std::string_view STARTER_COMPONENT = R"VESK(Use Web

component App:
    state count: Int = 0

    div class="app":
        h1:
            "Hello Vesk Web"
        p class="counter-display":
            "Current Count: {count}"
        div class="button-group":
            button onClick={count++}:
                "Increment"
            button class="btn-secondary" onClick={count = 0}:
                "Reset"

style App:
    .app:
        maxWidth: "600px"
        margin: "80px auto"
        padding: "40px"
        borderRadius: "16px"
        textAlign: "center"
        background: "#1e293b"
        color: "#f8fafc"
        boxShadow: "0 25px 50px -12px rgba(0, 0, 0, 0.6)"
        border: "1px solid rgba(255, 255, 255, 0.1)"

    h1:
        fontSize: "36px"
        marginBottom: "16px"
        color: "#60a5fa"

    .counter-display:
        fontSize: "24px"
        fontWeight: "600"
        color: "#38bdf8"
        margin: "24px 0"

    .button-group:
        display: "flex"
        gap: "16px"
        justifyContent: "center"

    button:
        padding: "12px 28px"
        fontSize: "16px"
        fontWeight: "600"
        color: "white"
        background: "#2563eb"
        border: "none"
        borderRadius: "10px"
        cursor: "pointer"

        hover:
            background: "#1d4ed8"

    .btn-secondary:
        background: "#475569"

        hover:
            background: "#334155"
)VESK";

constexpr std::string_view GLOBAL_STYLE = R"VESK(Use Web

global style:

    body:
        margin: "0"
        background: "#020617"
        fontFamily: "system-ui, -apple-system, sans-serif"
        minHeight: "100vh"
        display: "flex"
        flexDirection: "column"
        justifyContent: "center"

    *:
        boxSizing: "border-box"
)VESK";

// `text` as a TOML basic string: quotes, backslashes and control characters escaped.
std::string tomlString(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out = "\"";
    // Read as unsigned char: where plain char is signed, a UTF-8 byte from 0x80 up would be
    // negative, pass the test for control characters and index `hex` below zero.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The name goes in twice, as project name and as title, escaped both times so that a quote in it
// cannot end the TOML string early.
std::string manifest(const std::string& name) {
    return "[project]\nname = " + tomlString(name) + "\nversion = \"1.0.0\"\n\n[web]\nentry = \"src/App.vesk\"\ntitle = " +
           tomlString(name) + "\nport = 3000\n";
}

} // namespace

int WebProject::create(const std::string& name) {
    if (name.empty()) {
        std::cerr << "Error: project name must not be empty." << std::endl;
        return 1;
    }
    const fs::path root(name);
    std::error_code ec;
    // symlink_status: a dangling link of that name is taken as well.
    const fs::file_status status = fs::symlink_status(root, ec);
    // A missing path may be reported through `ec` too, and that is the case wanted here. Other
    // errors, such as a denied permission, leave it unknown whether the name is taken, so they
    // stop the run.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        std::cerr << "Error: could not create '" << name << "': " << ec.message() << std::endl;
        return 1;
    }
    if (fs::exists(status)) {
        std::cerr << "Error: directory '" << name << "' already exists." << std::endl;
        return 1;
    }

    // writeTextFile makes missing parents itself, so this loop matters most for src/components and
    // public, which receive no file. Only `ec` tells of failure: create_directories also returns
    // false for a folder that already exists.
    for (const fs::path& folder : {root / "src" / "components", root / "src" / "styles", root / "public"}) {
        fs::create_directories(folder, ec);
        if (ec) {
            std::cerr << "Error: could not create '" << folder.string() << "': " << ec.message() << std::endl;
            return 1;
        }
    }
    const std::pair<fs::path, std::string> files[] = {
        {root / "vesk.toml", manifest(name)},
        {root / "src" / "App.vesk", std::string(STARTER_COMPONENT)},
        {root / "src" / "styles" / "global.vesk", std::string(GLOBAL_STYLE)},
    };
    // Stops at the first file that fails; what was made before it stays on disk.
    for (const auto& [path, text] : files) {
        std::string reason;
        if (!writeTextFile(path, text, reason)) {
            std::cerr << "Error: could not write '" << path.string() << "': " << reason << std::endl;
            return 1;
        }
    }

    std::cout << "✓ Vesk Web project '" << name << "' created successfully!\n\n"
              << "Architecture:\n"
              << "  Vesk Web -> HTML, CSS & Vanilla JS (Zero npm dependencies)\n\n"
              << "Next steps:\n"
              << "  cd " << name << "\n"
              << "  vesk web dev\n"
              << "  vesk web build\n";
    return 0;
}

} // namespace vesk
