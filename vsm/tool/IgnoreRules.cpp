/*
 * Decides whether .gitignore patterns ignore a path. Each line of a file becomes a Pattern with
 * its flags worked out once, and a lookup tries the patterns in the order they were added, the
 * last match winning. Files of outer folders must therefore be added before those of inner ones if
 * the inner ones are to overrule them. A lookup tests the given path alone, so "build/" matches
 * the folder build but not "build/a.o"; callers must test the folders above a file too.
 */
#include "vsm/tool/IgnoreRules.h"

#include "vsm/model/AtomicFile.h"

namespace vsm {

namespace {

// One bracket expression at glob[at] (which is "["); sets `end` past it.
// False when the text is no complete expression; then "[" is an ordinary byte.
bool classMatches(const std::string& glob, size_t at, char c, size_t& end, bool& matched) {
    size_t i = at + 1;
    bool negate = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
    if (negate) ++i;
    bool any = false;
    bool first = true;
    for (; i < glob.size(); ++i) {
        // A "]" in first place is an ordinary member, so "[]a]" matches "]" or "a".
        if (glob[i] == ']' && !first) {
            end = i + 1;
            matched = any != negate;
            return true;
        }
        first = false;
        char low = glob[i];
        if (low == '\\' && i + 1 < glob.size()) low = glob[++i];
        char high = low;
        // A "-" forms a range only when an end other than "]" follows: "[a-c]" covers a to c,
        // while "[a-]" matches "a" or "-".
        if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
            high = glob[i + 2];
            if (high == '\\' && i + 3 < glob.size()) high = glob[i + 3], ++i;
            i += 2;
        }
        if (c >= low && c <= high) any = true;
    }
    return false;
}

// Tells whether the glob from g on matches the whole text from t on. Plain bytes advance both
// positions; wildcards try each possible length by recursion.
bool match(const std::string& glob, size_t g, const std::string& text, size_t t) {
    while (g < glob.size()) {
        // "**" standing for whole names: "**/x", "x/**/y" and "x/**".
        if (glob.compare(g, 2, "**") == 0 && (g == 0 || glob[g - 1] == '/') &&
            (g + 2 == glob.size() || glob[g + 2] == '/')) {
            if (g + 2 == glob.size()) return t < text.size() || g == 0;
            size_t rest = g + 3;
            // Zero or more whole names, each ended by "/".
            for (size_t at = t;; ++at) {
                if ((at == t || text[at - 1] == '/') && match(glob, rest, text, at)) return true;
                if (at >= text.size()) return false;
            }
        }
        char p = glob[g];
        if (p == '*') {
            while (g < glob.size() && glob[g] == '*') ++g;
            // Tries the shortest run first and stops at a slash: "*.o" on "a.o" fails with an
            // empty run, then matches once "*" takes "a".
            for (size_t at = t;; ++at) {
                if (match(glob, g, text, at)) return true;
                if (at >= text.size() || text[at] == '/') return false;
            }
        }
        if (t >= text.size()) return false;
        char c = text[t];
        if (p == '?') {
            if (c == '/') return false;
        } else if (p == '[') {
            size_t end = 0;
            bool matched = false;
            if (c != '/' && classMatches(glob, g, c, end, matched)) {
                if (!matched) return false;
                g = end;
                ++t;
                continue;
            }
            if (c != '[') return false;
        } else {
            // A backslash makes the next byte literal; one at the very end of the glob stands for
            // itself.
            if (p == '\\' && g + 1 < glob.size()) p = glob[++g];
            if (p != c) return false;
        }
        ++g;
        ++t;
    }
    return t == text.size();
}

}  // namespace

// Gives the class a way to the free function, whose name its own member match would hide.
bool globMatches(const std::string& glob, const std::string& text) { return match(glob, 0, text, 0); }

void IgnoreRules::addFile(const std::filesystem::path& file, const std::string& base) {
    std::string text;
    if (!readWholeFile(file.string(), text)) return;
    size_t start = 0;
    // The bound includes text.size() so that a last line without a line break is read; the empty
    // line this can add is dropped by addPattern().
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        addPattern(text.substr(start, end - start), base);
        start = end + 1;
    }
}

void IgnoreRules::addPattern(const std::string& raw, const std::string& base) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Trailing blanks go unless a backslash keeps them.
    while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\'))
        line.pop_back();
    if (line.empty() || line[0] == '#') return;
    Pattern pattern;
    // The closing slash keeps the base "src" from also covering "srcs/a".
    pattern.base = base.empty() ? "" : base + "/";
    if (line[0] == '!') {
        pattern.negated = true;
        line.erase(0, 1);
    } else if (line[0] == '\\' && line.size() > 1 && (line[1] == '!' || line[1] == '#')) {
        line.erase(0, 1);
    }
    if (!line.empty() && line.back() == '/') {
        pattern.foldersOnly = true;
        while (!line.empty() && line.back() == '/') line.pop_back();
    }
    if (line.empty()) return;
    // Tested after trailing slashes are gone but before a leading one is: "build/" matches at any
    // depth, while "/build" and "a/b" are tied to the base folder.
    pattern.anchored = line.find('/') != std::string::npos;
    if (line[0] == '/') line.erase(0, 1);
    pattern.glob = line;
    patterns_.push_back(std::move(pattern));
}

bool IgnoreRules::ignores(const std::string& path, bool isFolder) const {
    return match(path, isFolder).value_or(false);
}

std::optional<bool> IgnoreRules::match(const std::string& path, bool isFolder) const {
    std::optional<bool> ignored;
    for (const Pattern& pattern : patterns_) {
        if (pattern.foldersOnly && !isFolder) continue;
        if (path.compare(0, pattern.base.size(), pattern.base) != 0) continue;
        std::string below = path.substr(pattern.base.size());
        size_t slash = below.rfind('/');
        const std::string name = slash == std::string::npos ? below : below.substr(slash + 1);
        // With base "src/", the pattern "*.o" sees only "a.o" of "src/x/a.o", while an anchored
        // one sees "x/a.o". Each match overwrites the verdict, so a later "!" pattern can take a
        // file back.
        if (globMatches(pattern.glob, pattern.anchored ? below : name)) ignored = !pattern.negated;
    }
    return ignored;
}

}  // namespace vsm
