#include "vsm/model/ManifestEditor.h"

#include "vsm/model/TomlParser.h"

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
};

bool startsWith(const std::vector<std::string>& key, const std::vector<std::string>& prefix) {
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

std::optional<std::vector<Statement>> statementsOf(const std::string& text) {
    TomlParser parser(text, nullptr);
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
            section = statement.key;
        } else {
            std::vector<std::string> key;
            if (!parser.key(key)) return std::nullopt;
            parser.skipBlank();
            TomlValue value;
            if (!parser.expect('=', "=")) return std::nullopt;
            parser.skipBlank();
            if (!parser.value(value, 0, "")) return std::nullopt;
            statement.key = section;
            statement.key.insert(statement.key.end(), key.begin(), key.end());
        }
        if (!parser.endOfLine()) return std::nullopt;
        statement.end = parser.offset();
        statements.push_back(std::move(statement));
    }
    return statements;
}

struct Removal {
    std::string text;
    std::optional<size_t> insertAt;  // where a plain "name = ..." line of [table] stood
    bool inlineTable = false;        // the table is one inline value
};

std::optional<Removal> remove(const std::string& text, const std::string& table, const std::string& name) {
    auto statements = statementsOf(text);
    if (!statements) return std::nullopt;
    const std::vector<std::string> tableKey{table};
    const std::vector<std::string> entryKey{table, name};
    Removal removal;
    std::vector<std::pair<size_t, size_t>> ranges;
    bool inRemovedSection = false;
    for (const Statement& statement : *statements) {
        if (statement.header) inRemovedSection = startsWith(statement.key, entryKey);
        if (!statement.header && statement.key == tableKey) removal.inlineTable = true;
        if (!inRemovedSection && (statement.header || !startsWith(statement.key, entryKey))) continue;
        if (!statement.header && statement.key == entryKey && !removal.insertAt) {
            size_t removedBefore = 0;
            for (const auto& range : ranges) removedBefore += range.second - range.first;
            removal.insertAt = statement.begin - removedBefore;
        }
        ranges.emplace_back(statement.begin, statement.end);
    }
    size_t at = 0;
    for (const auto& [begin, end] : ranges) {
        // A section header removed with its lines takes the comments above its first line too.
        removal.text.append(text, at, begin - at);
        at = end;
    }
    removal.text.append(text, at, std::string::npos);
    return removal;
}

bool sameEntries(const DependencyMap& a, const DependencyMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, spec] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second.toManifestValue() != spec.toManifestValue()) return false;
    }
    return true;
}

}  // namespace

std::string ManifestEditor::textFor(const std::string& original, const Manifest& edited, const std::string& table,
                                    const std::string& name) {
    const DependencyMap& entries = table == "dev-dependencies" ? edited.devDependencies
                                   : table == "build-dependencies" ? edited.buildDependencies
                                                                   : edited.dependencies;
    auto entry = entries.find(name);
    std::optional<std::string> text = entry == entries.end()
                                          ? removeDependency(original, table, name)
                                          : setDependency(original, table, name, entry->second.toManifestValue());
    if (text) {
        auto reread = Manifest::fromString(*text);
        if (reread && sameEntries(reread->dependencies, edited.dependencies) &&
            sameEntries(reread->devDependencies, edited.devDependencies) &&
            sameEntries(reread->buildDependencies, edited.buildDependencies))
            return *text;
    }
    return edited.toString();
}

std::optional<std::string> ManifestEditor::removeDependency(const std::string& text, const std::string& table,
                                                            const std::string& name) {
    auto removal = remove(text, table, name);
    if (!removal || removal->inlineTable) return std::nullopt;
    return removal->text;
}

std::optional<std::string> ManifestEditor::setDependency(const std::string& text, const std::string& table,
                                                         const std::string& name, const std::string& valueText) {
    auto removal = remove(text, table, name);
    if (!removal || removal->inlineTable) return std::nullopt;
    std::string line = tomlKey(name) + " = " + valueText + "\n";
    std::string& edited = removal->text;
    if (removal->insertAt) return edited.insert(*removal->insertAt, line);

    auto statements = statementsOf(edited);
    if (!statements) return std::nullopt;
    const std::vector<std::string> tableKey{table};
    std::optional<size_t> afterLast;
    bool inTable = false;
    for (const Statement& statement : *statements) {
        if (statement.header) {
            inTable = !statement.arrayHeader && statement.key == tableKey;
            if (inTable) afterLast = statement.end;
        } else if (inTable) {
            afterLast = statement.end;
        }
    }
    if (afterLast) {
        // The last line of a file may lack its line end.
        if (*afterLast > 0 && edited[*afterLast - 1] != '\n') edited.insert((*afterLast)++, "\n");
        return edited.insert(*afterLast, line);
    }
    if (!edited.empty() && edited.back() != '\n') edited += '\n';
    if (!edited.empty()) edited += '\n';
    return edited + "[" + tomlKey(table) + "]\n" + line;
}

}  // namespace vsm
