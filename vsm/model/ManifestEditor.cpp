/*
 * Changes one dependency entry by cutting and inserting bytes in the original text. statementsOf()
 * scans the text into statements with byte offsets; edit() uses them to drop the old entry's lines
 * and place the new one, or hands over to editInline() when the whole table is a single inline
 * value. Offsets hold only for the exact string that was scanned, so a changed text is scanned
 * again before more offsets are taken from it. textFor() parses the result once more and compares
 * the dependency maps, so an edit that does not read back as intended ends in an exception.
 */
#include "vsm/model/ManifestEditor.h"

#include "vsm/model/TomlParser.h"
#include "vsm/model/VsmException.h"

#include <algorithm>
#include <vector>

namespace vsm {

namespace {

// One header or key line, with the bytes it spans (its line end included).
struct Statement {
    size_t begin;
    size_t end;
    bool header;
    bool arrayHeader;
    std::vector<std::string> key;  // for a key line: its full key from the root
    // Zero for a line above the first header. `dependencies.foo = "1"` at the top and `foo = "1"`
    // under [dependencies] have the same full key, but depths 0 and 1.
    size_t sectionDepth = 0;       // how many parts of `key` the header above gave
    size_t valueBegin = 0;         // a key line's value text
    size_t valueEnd = 0;
    // Lets dropEmptiedHeader() notice a comment that follows the bracket on the same line.
    size_t headerEnd = 0;          // just past a header's closing bracket
};

// Compares whole key parts, so `foo-bar` does not count as lying under `foo`; a key is also a
// prefix of itself. The size test must come first, because std::equal reads prefix.size() parts of
// `key`.
bool startsWith(const std::vector<std::string>& key, const std::vector<std::string>& prefix) {
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// The line end the file uses: CR LF when its first line ends so.
std::string lineEndOf(const std::string& text) {
    size_t newline = text.find('\n');
    // A text without a line end gets LF. `newline > 0` keeps the index in range when the text
    // opens with one.
    return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// Gives nothing as soon as the parser refuses a piece of the text. Blank lines and comment lines
// make no statement; their bytes lie in the gaps between statements, which is how edits keep them.
std::optional<std::vector<Statement>> statementsOf(const std::string& text) {
    TomlParser parser(text, nullptr);
    parser.skipByteOrderMark();
    std::vector<Statement> statements;
    std::vector<std::string> section;
    for (;;) {
        parser.skipBlank();
        if (parser.atEnd()) break;
        if (parser.peek() == '\n') {
            parser.advance();
            continue;
        }
        if (parser.peek() == '#') {
            if (!parser.skipComment()) return std::nullopt;
            continue;
        }
        // Goes back to the start of the line, so that the indent belongs to the statement: a key
        // at offset 12 in column 3 begins its statement at 12 - 2 = 10.
        Statement statement{parser.offset() - (parser.column() - 1), 0, false, false, {}};
        if (parser.peek() == '[') {
            statement.header = true;
            parser.advance();
            statement.arrayHeader = parser.peek() == '[';
            if (statement.arrayHeader) parser.advance();
            parser.skipBlank();
            if (!parser.key(statement.key)) return std::nullopt;
            parser.skipBlank();
            if (!parser.expect(']', "]") || (statement.arrayHeader && !parser.expect(']', "]"))) return std::nullopt;
            statement.headerEnd = parser.offset();
            // Key lines that follow are prefixed with this until the next header.
            section = statement.key;
        } else {
            std::vector<std::string> key;
            if (!parser.key(key)) return std::nullopt;
            parser.skipBlank();
            TomlValue value;
            if (!parser.expect('=', "=")) return std::nullopt;
            parser.skipBlank();
            statement.valueBegin = parser.offset();
            // The value is parsed only to find where it ends, which may be several lines further
            // down; the result is not kept.
            if (!parser.value(value, 0, "")) return std::nullopt;
            statement.valueEnd = parser.offset();
            statement.key = section;
            statement.sectionDepth = section.size();
            statement.key.insert(statement.key.end(), key.begin(), key.end());
        }
        if (!parser.endOfLine()) return std::nullopt;
        statement.end = parser.offset();
        statements.push_back(std::move(statement));
    }
    return statements;
}

// One `key = value` of an inline table, by its place in the document.
struct InlineEntry {
    size_t keyBegin;
    size_t valueEnd;
    std::vector<std::string> key;
};

struct InlineTable {
    // Both braces are given as offsets in the document, so the table's content is the range from
    // open + 1 up to close.
    size_t open;   // the "{"
    size_t close;  // the "}"
    std::vector<InlineEntry> entries;
};

// Parses the value on its own, so parser offsets start at 0 and valueBegin is added to each. For
// `{ foo = "1" }` at offset 20, the key starts at 22, its value ends at 31 and the closing brace
// is at 32. Gives nothing when the value is no inline table.
std::optional<InlineTable> inlineTableAt(const std::string& text, const Statement& statement) {
    std::string valueText = text.substr(statement.valueBegin, statement.valueEnd - statement.valueBegin);
    TomlParser parser(valueText, nullptr);
    if (parser.peek() != '{') return std::nullopt;
    InlineTable table{statement.valueBegin, 0, {}};
    parser.advance();
    for (;;) {
        if (!parser.skipBlankLines()) return std::nullopt;
        // Also reached right after a comma, so a trailing comma is accepted.
        if (parser.peek() == '}') break;
        InlineEntry entry{statement.valueBegin + parser.offset(), 0, {}};
        if (!parser.key(entry.key)) return std::nullopt;
        parser.skipBlank();
        if (!parser.expect('=', "=")) return std::nullopt;
        parser.skipBlank();
        TomlValue value;
        if (!parser.value(value, 1, "")) return std::nullopt;
        entry.valueEnd = statement.valueBegin + parser.offset();
        table.entries.push_back(std::move(entry));
        if (!parser.skipBlankLines()) return std::nullopt;
        if (parser.peek() == ',') {
            parser.advance();
            continue;
        }
        if (parser.peek() != '}') return std::nullopt;
        break;
    }
    table.close = statement.valueBegin + parser.offset();
    return table;
}

// The dependency's entries removed from an inline table, and the new one added when given.
std::optional<std::string> editInline(std::string text, const Statement& statement, const std::string& name,
                                      const std::optional<std::string>& valueText) {
    const std::vector<std::string> entryKey{name};
    // A dependency may be spread over several entries, as in `{ foo.version = "1", foo.optional =
    // true }`. Each pass that does not return erases one of them and then scans the changed text
    // afresh; the loop ends once none is left or the remaining one can be replaced as a whole.
    for (;;) {
        std::optional<std::vector<Statement>> statements = statementsOf(text);
        if (!statements) return std::nullopt;
        // Looked up by key, because the offsets in `statement` go stale after the first erase.
        auto owner = std::find_if(statements->begin(), statements->end(), [&](const Statement& s) {
            return !s.header && s.key == statement.key;
        });
        if (owner == statements->end()) return std::nullopt;
        auto table = inlineTableAt(text, *owner);
        if (!table) return std::nullopt;
        std::vector<InlineEntry>& entries = table->entries;
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const InlineEntry& entry) { return startsWith(entry.key, entryKey); });
        if (found == entries.end()) {
            if (!valueText) return text;
            std::string pair = tomlKey(name) + " = " + *valueText;
            if (entries.empty()) return text.replace(table->open + 1, table->close - table->open - 1, " " + pair + " ");
            // Inserting after the last value rather than before the brace keeps a trailing comma
            // valid: `{ a = "1", }` becomes `{ a = "1", b = "2", }`.
            return text.insert(entries.back().valueEnd, ", " + pair);
        }
        if (valueText && found->key == entryKey) {
            // The entry keeps its place among the others.
            return text.replace(found->keyBegin, found->valueEnd - found->keyBegin,
                                tomlKey(name) + " = " + *valueText);
        }
        // One comma has to go with the entry. From `{ a = 1, b = 2, c = 3 }`, removing b cuts from
        // its key up to the key of c; removing c cuts from the end of b's value to the end of its
        // own, taking the comma before it.
        size_t index = size_t(found - entries.begin());
        if (entries.size() == 1) text.erase(table->open + 1, table->close - table->open - 1);
        else if (index + 1 < entries.size()) text.erase(found->keyBegin, entries[index + 1].keyBegin - found->keyBegin);
        else text.erase(entries[index - 1].valueEnd, found->valueEnd - entries[index - 1].valueEnd);
    }
}

// The start of the line that holds `offset`.
size_t lineStart(const std::string& text, size_t offset) {
    // Searching from offset - 1 makes a line end at `offset` count as part of the line it closes:
    // in "ab\ncd\n", offset 5 gives 3. Offset 0 is handled apart because the subtraction would
    // wrap around.
    size_t newline = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

bool blank(const std::string& text, size_t begin, size_t end) {
    // When nothing but white space follows, the search gives npos, which is past any `end`; an
    // empty range is blank too.
    return text.find_first_not_of(" \t\r\n", begin) >= end;
}

// A [table] header that an edit left without entries goes, with the blank
// line above it, unless a comment stands on it, inside it or just above it.
void dropEmptiedHeader(std::string& text, const std::string& table) {
    auto statements = statementsOf(text);
    if (!statements) return;
    const std::vector<std::string> tableKey{table};
    for (size_t i = 0; i < statements->size(); ++i) {
        const Statement& header = (*statements)[i];
        // Keys must be equal, so a section such as [table.other] is passed over.
        if (!header.header || header.arrayHeader || header.key != tableKey) continue;
        bool last = i + 1 == statements->size();
        if (!last && !(*statements)[i + 1].header) return;  // entries remain
        // Statements leave out comments, so anything other than white space between the bracket
        // and the next statement, or the end of the text, is a comment to keep.
        if (!blank(text, header.headerEnd, last ? text.size() : (*statements)[i + 1].begin)) return;
        size_t begin = header.begin;
        if (begin > 0) {
            // begin - 1 is the line end of the line above, so this finds where that line starts.
            // At most one blank line is taken.
            size_t above = lineStart(text, begin - 1);
            if (blank(text, above, begin)) begin = above;
            else if (text[text.find_first_not_of(" \t", above)] == '#') return;
        }
        text.erase(begin, header.end - begin);
        return;
    }
}

// Without `valueText` the entry is removed, otherwise it is replaced or added.
std::optional<std::string> edit(const std::string& original, const std::string& table, const std::string& name,
                                const std::optional<std::string>& valueText) {
    auto statements = statementsOf(original);
    if (!statements) return std::nullopt;
    const std::vector<std::string> tableKey{table};
    const std::vector<std::string> entryKey{table, name};
    // `table = { ... }` is one statement for the whole table. It must be handled first, since the
    // line-wise removal below only matches keys that reach down to the name.
    for (const Statement& statement : *statements)
        if (!statement.header && statement.key == tableKey) return editInline(original, statement, name, valueText);

    // Every line of the entry goes: `name = ...`, `name.version = ...`, and
    // the lines of [table.name] sections.
    std::string text;
    std::optional<size_t> insertAt;  // where the first line of the entry stood
    size_t at = 0;
    bool inEntrySection = false;
    for (const Statement& statement : *statements) {
        // Holds until the next header, so [table.name] and deeper sections such as [table.name.x]
        // go with all their key lines.
        if (statement.header) inEntrySection = startsWith(statement.key, entryKey);
        if (!inEntrySection && (statement.header || !startsWith(statement.key, entryKey))) continue;
        // Copies what stands between the last dropped statement and this one, so comment lines and
        // blank lines there survive.
        text.append(original, at, statement.begin - at);
        if (!statement.header && statement.key == entryKey && !insertAt) insertAt = text.size();
        at = statement.end;
    }
    text.append(original, at, std::string::npos);
    std::string eol = lineEndOf(original);
    if (!valueText) {
        // Only when something was removed: a table that was already empty in the user's file
        // stays.
        if (text != original) dropEmptiedHeader(text, table);
        return text;
    }

    std::string line = tomlKey(name) + " = " + *valueText + eol;
    if (insertAt) return text.insert(*insertAt, line);
    // The first scan's offsets belong to `original`, not to the shortened text.
    auto remaining = statementsOf(text);
    if (!remaining) return std::nullopt;
    // After the last line of [table], or of the `table.x = ...` lines at the top.
    std::optional<size_t> afterLast;
    bool inTable = false, dotted = false;
    for (const Statement& statement : *remaining) {
        if (statement.header) {
            // A sub-section such as [table.other] ends the table's own lines; an entry placed
            // after it would belong to that sub-section.
            inTable = !statement.arrayHeader && statement.key == tableKey;
            if (inTable) afterLast = statement.end;
        } else if (inTable) {
            afterLast = statement.end;
        } else if (statement.sectionDepth == 0 && statement.key.size() > 1 && statement.key[0] == table) {
            afterLast = statement.end;
            dotted = true;
        }
    }
    // Above the first header a bare `name = ...` would be a top-level key, so the line names its
    // table as its neighbours do.
    if (dotted) line = tomlKey(table) + "." + line;
    if (afterLast) {
        // The last line of a file may lack its line end.
        if (*afterLast > 0 && text[*afterLast - 1] != '\n') {
            text.insert(*afterLast, eol);
            *afterLast += eol.size();
        }
        return text.insert(*afterLast, line);
    }
    // No table to join, so a new one goes at the end. The first line end closes an unfinished last
    // line, the second sets an empty line before the header; a blank text gets no such separator.
    if (!text.empty() && text.back() != '\n') text += eol;
    if (!blank(text, 0, text.size())) text += eol;
    return text + "[" + tomlKey(table) + "]" + eol + line;
}

// With equal sizes, finding each name of `a` in `b` proves that both hold the same names. Specs
// are equal when they would be written as the same TOML value.
bool sameEntries(const DependencyMap& a, const DependencyMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, spec] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second.toManifestValue() != spec.toManifestValue()) return false;
    }
    return true;
}

}  // namespace

// A name the table does not hold gives the text back unchanged.
std::optional<std::string> ManifestEditor::removeDependency(const std::string& text, const std::string& table,
                                                            const std::string& name) {
    return edit(text, table, name, std::nullopt);
}

std::optional<std::string> ManifestEditor::setDependency(const std::string& text, const std::string& table,
                                                         const std::string& name, const std::string& valueText) {
    return edit(text, table, name, valueText);
}

std::string ManifestEditor::textFor(const std::string& original, const Manifest& edited, const std::string& table,
                                    const std::string& name) {
    // Any table name other than the two tested here selects the plain dependencies.
    const DependencyMap& entries = table == "dev-dependencies" ? edited.devDependencies
                                   : table == "build-dependencies" ? edited.buildDependencies
                                                                   : edited.dependencies;
    // An entry missing from `edited` means that it is to be removed.
    auto entry = entries.find(name);
    std::optional<std::string> text =
        edit(original, table, name,
             entry == entries.end() ? std::nullopt : std::optional<std::string>(entry->second.toManifestValue()));
    if (text) {
        // All three maps are compared, so a change that leaked into another dependency table is
        // caught too. A text that does not parse ends in the same exception.
        auto reread = Manifest::fromString(*text);
        if (reread && sameEntries(reread->dependencies, edited.dependencies) &&
            sameEntries(reread->devDependencies, edited.devDependencies) &&
            sameEntries(reread->buildDependencies, edited.buildDependencies))
            return *text;
    }
    throw VsmException(ErrorCode::ManifestParseError,
                       "vsm cannot change the entry '" + name + "' of [" + table +
                           "] in vesk.toml without rewriting the file as written.",
                       "Edit that entry of vesk.toml by hand; vsm left the file as it is.", ExitCode::GeneralFailure);
}

}  // namespace vsm
