/*
 * Judges names and paths before files are created from them. Some checks work on the text alone,
 * while isPathWithin consults the disk to resolve links.
 */
#include "vsm/tool/PathSecurity.h"

#include <algorithm>
#include <climits>

namespace fs = std::filesystem;

namespace vsm {

bool PathSecurity::isSafeRelativePath(const std::string& name) {
    if (name.empty()) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::string path = name;
    // Backslashes count as separators, so "..\x" is seen as a climb here too.
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path[0] == '/') return false;
    if (path.find('\0') != std::string::npos) return false;
    long depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // Tested at every step and not just at the end: "a/../b" goes 1, 0, 1 and passes,
            // while "../a" reaches -1 at once and is refused although it would end at 0.
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

bool PathSecurity::isPathWithin(const fs::path& candidate, const fs::path& base) {
    std::error_code ec;
    // weakly_canonical resolves the part that exists and normalizes the rest, so the candidate
    // need not exist yet.
    fs::path inner = fs::weakly_canonical(candidate, ec);
    if (ec) return false;
    fs::path outer = fs::weakly_canonical(base, ec);
    if (ec) return false;
    std::string innerText = inner.string();
    std::string outerText = outer.string();
    while (outerText.size() > 1 && outerText.back() == '/') outerText.pop_back();
    if (innerText == outerText) return true;
    if (innerText.compare(0, outerText.size(), outerText) != 0) return false;
    // The root ends in its own separator, so the test of the next character below would not fit
    // it.
    if (outerText == "/") return true;
    // The texts differ and one starts with the other, so this index is in range. For the base
    // "/a/b", "/a/bc" is refused because the next character is "c".
    char next = innerText[outerText.size()];
    return next == '/' || next == '\\';
}

fs::path PathSecurity::sanitizeRelativePath(const std::string& text) {
    std::string path = text;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Leading separators are dropped to make the path relative: "\a\.\b" gives "a/b", and a text
    // of separators alone gives an empty path.
    size_t start = path.find_first_not_of('/');
    path = start == std::string::npos ? std::string() : path.substr(start);
    return fs::path(path).lexically_normal();
}

std::string PathSecurity::whyNotCreatable(const fs::path& folder, const std::string& name) {
    size_t depth = 0;
    for (size_t start = 0; start < name.size();) {
        size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (end - start > NAME_MAX)
            return "a part of its name is " + std::to_string(end - start) + " bytes long, more than the " +
                   std::to_string(NAME_MAX) + " bytes a file name may hold";
        if (end > start) ++depth;
        start = end + 1;
    }
    // The 1 is the separator between folder and name. PATH_MAX counts the closing NUL, hence the
    // limit of one less.
    size_t length = folder.string().size() + 1 + name.size();
    if (length > PATH_MAX - 1)
        return "it lies " + std::to_string(depth) + " levels deep, and its path would be " + std::to_string(length) +
               " bytes long, more than the " + std::to_string(PATH_MAX - 1) + " bytes a path may hold";
    return "";
}

bool PathSecurity::isPlainComponent(const std::string& text) {
    if (text.empty() || text == "." || text == "..") return false;
    // The length 3 is given because the NUL would otherwise end the literal before it was
    // included.
    return text.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace vsm
