#include "stdlib/data/MemoryTable.h"

#include "stdlib/data/SqlText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vesk::stdlib {

void failStatement(std::string message) { throw SqlRefusal{std::move(message), false}; }

void refuseUnsupported(const std::string& what) {
    // What is quoted comes from the statement, which may be long: the message keeps its start.
    constexpr size_t LONGEST = 200;
    std::string shown = what;
    if (shown.size() > LONGEST) {
        size_t cut = LONGEST;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown = shown.substr(0, cut) + "...";
    }
    throw SqlRefusal{"the in-memory database engine does not support " + shown, true};
}

namespace {

// The words that end a column's declared type and begin its constraints.
bool isConstraintWord(const std::string& upper) {
    for (const char* word : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                             "REFERENCES", "GENERATED", "AS"})
        if (upper == word) return true;
    return false;
}

bool isTableConstraint(const std::string& upper) {
    return upper == "PRIMARY" || upper == "UNIQUE" || upper == "CONSTRAINT" || upper == "CHECK" || upper == "FOREIGN";
}

std::string wordAt(const std::vector<std::string>& words, size_t i) {
    return i < words.size() ? SqlText::upper(words[i]) : std::string();
}

} // namespace

MemoryTable MemoryTable::declare(const std::string& name, const std::string& definitions) {
    MemoryTable table;
    table.name = name;
    for (const std::string& piece : SqlText::splitTopLevel(definitions, ',')) {
        std::vector<std::string> words = SqlText::tokens(piece);
        if (words.empty()) failStatement("incomplete column list in CREATE TABLE " + name);
        if (isTableConstraint(SqlText::upper(words[0]))) table.declareTableConstraint(words);
        else table.declareColumn(words);
    }
    if (table.columns.empty()) failStatement("CREATE TABLE " + name + " declares no column");
    return table;
}

void MemoryTable::declareColumn(const std::vector<std::string>& words) {
    auto columnName = SqlText::identifier(words[0]);
    if (!columnName) refuseUnsupported("the column definition \"" + words[0] + "\"");
    if (find(*columnName)) failStatement("duplicate column name: " + *columnName);
    MemoryColumn column;
    column.name = *columnName;
    size_t at = 1;
    std::string type;
    for (; at < words.size() && !isConstraintWord(SqlText::upper(words[at])); ++at) {
        const std::string& word = words[at];
        if (!SqlText::isIdentifier(word) && word.front() != '(') refuseUnsupported("the column type \"" + word + "\"");
        if (!type.empty() && word.front() != '(') type += ' ';
        type += word;
    }
    column.affinity = SqlValueRules::affinityOf(type);
    size_t index = columns.size();
    columns.push_back(std::move(column));
    declaredTypes.push_back(type);

    while (at < words.size()) {
        std::string word = wordAt(words, at++);
        if (word == "PRIMARY" && wordAt(words, at) == "KEY") {
            ++at;
            bool descending = wordAt(words, at) == "DESC";
            if (descending || wordAt(words, at) == "ASC") ++at;
            bool autoincrementing = wordAt(words, at) == "AUTOINCREMENT";
            if (autoincrementing) ++at;
            addPrimaryKey({index}, !descending, autoincrementing);
        } else if (word == "NOT" && wordAt(words, at) == "NULL") {
            ++at;
            columns[index].notNull = true;
        } else if (word == "NULL") {
            // Allowed and the default: nothing to keep.
        } else if (word == "UNIQUE") {
            uniques.push_back({{index}, {}});
        } else if (word == "DEFAULT" && at < words.size()) {
            auto value = SqlText::parseLiteral(words[at]);
            if (!value) refuseUnsupported("the default value " + words[at]);
            columns[index].defaultValue = std::move(*value);
            ++at;
        } else {
            refuseUnsupported("\"" + words[at - 1] + "\" in a column definition");
        }
    }
}

void MemoryTable::declareTableConstraint(const std::vector<std::string>& words) {
    std::string first = SqlText::upper(words[0]);
    bool primary = first == "PRIMARY";
    size_t listAt = primary ? 2 : 1;
    if ((primary && wordAt(words, 1) != "KEY") || (!primary && first != "UNIQUE") || words.size() != listAt + 1 ||
        words[listAt].front() != '(' || words[listAt].back() != ')')
        refuseUnsupported("the table constraint \"" + words[0] + "\"");
    const std::string& list = words[listAt];
    std::vector<size_t> keyColumns;
    for (const std::string& piece : SqlText::splitTopLevel(list.substr(1, list.size() - 2), ',')) {
        auto columnName = SqlText::identifier(SqlText::trim(piece));
        if (!columnName) refuseUnsupported("the key column \"" + SqlText::trim(piece) + "\"");
        keyColumns.push_back(column(*columnName));
    }
    if (primary) addPrimaryKey(keyColumns, true, false);
    else uniques.push_back({keyColumns, {}});
}

void MemoryTable::addPrimaryKey(const std::vector<size_t>& keyColumns, bool integerKeyAllowed, bool autoincrementing) {
    if (hasPrimaryKey) failStatement("table \"" + name + "\" has more than one primary key");
    hasPrimaryKey = true;
    // Only a column declared exactly INTEGER (and not DESC) becomes the row id; any other key
    // is a unique constraint that, as in SQLite, lets NULLs through.
    if (keyColumns.size() == 1 && integerKeyAllowed && SqlText::upper(declaredTypes[keyColumns[0]]) == "INTEGER") {
        rowIdColumn = int(keyColumns[0]);
        autoincrement = autoincrementing;
        return;
    }
    if (autoincrementing) failStatement("AUTOINCREMENT is only allowed on an INTEGER PRIMARY KEY");
    uniques.push_back({keyColumns, {}});
}

std::optional<size_t> MemoryTable::find(const std::string& columnName) const {
    std::string wanted = SqlText::folded(columnName);
    for (size_t i = 0; i < columns.size(); ++i)
        if (SqlText::folded(columns[i].name) == wanted) return i;
    return std::nullopt;
}

size_t MemoryTable::column(const std::string& columnName) const {
    if (auto found = find(columnName)) return *found;
    std::string lower = SqlText::folded(columnName);
    if (lower == "rowid" || lower == "oid" || lower == "_rowid_") refuseUnsupported("the row id by the name " + columnName);
    failStatement("no such column: " + columnName);
}

bool MemoryTable::mayReadThroughIndex(const std::vector<size_t>& read, const std::vector<size_t>& searched) const {
    auto holds = [](const std::vector<size_t>& list, size_t column) {
        return std::find(list.begin(), list.end(), column) != list.end();
    };
    for (const Unique& unique : uniques) {
        if (holds(searched, unique.columns.front())) return true;
        bool covering = true;
        for (size_t column : read) covering = covering && (holds(unique.columns, column) || int(column) == rowIdColumn);
        if (covering) return true;
    }
    return false;
}

int64_t MemoryTable::newRowId(const std::map<int64_t, std::vector<DBValue>>& placed) const {
    bool any = !rows.empty() || !placed.empty();
    int64_t largest = std::numeric_limits<int64_t>::min();
    if (!rows.empty()) largest = rows.rbegin()->first;
    if (!placed.empty() && placed.rbegin()->first > largest) largest = placed.rbegin()->first;
    if (autoincrement) {
        if (!any || largestRowId > largest) largest = largestRowId;
        any = true;
    }
    if (!any) return 1;
    // SQLite then picks a free id at random; the engine cannot give the same answer.
    if (largest == std::numeric_limits<int64_t>::max()) refuseUnsupported("a new row id after the largest one");
    return largest + 1;
}

bool MemoryTable::KeyLess::operator()(const std::vector<DBValue>& a, const std::vector<DBValue>& b) const {
    for (size_t i = 0; i < a.size(); ++i)
        if (int order = SqlValueRules::compare(a[i], b[i])) return order < 0;
    return false;
}

std::optional<std::vector<DBValue>> MemoryTable::Unique::keyOf(const std::vector<DBValue>& cells) const {
    std::vector<DBValue> key;
    key.reserve(columns.size());
    for (size_t c : columns) {
        if (cells[c].type == DBValue::Null) return std::nullopt;
        key.push_back(cells[c]);
    }
    return key;
}

int64_t MemoryTable::insert(const std::vector<size_t>& targets, const std::vector<std::vector<DBValue>>& tuples,
                            int64_t& lastRowId) {
    std::map<int64_t, std::vector<DBValue>> placed;
    // The keys this statement added, taken back when a later row fails.
    std::vector<std::pair<Unique*, std::vector<DBValue>>> added;
    try {
        for (const std::vector<DBValue>& tuple : tuples) {
            std::vector<DBValue> cells(columns.size());
            std::vector<bool> given(columns.size(), false);
            for (size_t i = 0; i < targets.size(); ++i) {
                cells[targets[i]] = tuple[i];
                given[targets[i]] = true;
            }
            for (size_t c = 0; c < columns.size(); ++c) {
                if (!given[c]) cells[c] = columns[c].defaultValue;
                cells[c] = SqlValueRules::stored(std::move(cells[c]), columns[c].affinity);
            }
            int64_t id;
            if (rowIdColumn >= 0 && cells[size_t(rowIdColumn)].type != DBValue::Null) {
                if (cells[size_t(rowIdColumn)].type != DBValue::Integer) failStatement("datatype mismatch");
                id = cells[size_t(rowIdColumn)].intValue;
            } else {
                id = newRowId(placed);
            }
            if (rowIdColumn >= 0) cells[size_t(rowIdColumn)] = DBValue::integer(id);
            for (size_t c = 0; c < columns.size(); ++c)
                if (columns[c].notNull && cells[c].type == DBValue::Null)
                    failStatement("NOT NULL constraint failed: " + name + "." + columns[c].name);
            if (rowIdColumn >= 0 && (rows.count(id) || placed.count(id)))
                failStatement("UNIQUE constraint failed: " + name + "." + columns[size_t(rowIdColumn)].name);
            for (Unique& unique : uniques) {
                auto key = unique.keyOf(cells);
                if (!key) continue;
                if (!unique.keys.insert(*key).second) {
                    std::string names;
                    for (size_t c : unique.columns) names += (names.empty() ? "" : ", ") + name + "." + columns[c].name;
                    failStatement("UNIQUE constraint failed: " + names);
                }
                added.emplace_back(&unique, std::move(*key));
            }
            placed.emplace(id, std::move(cells));
            lastRowId = id;
        }
    } catch (const SqlRefusal&) {
        for (auto& [unique, key] : added) unique->keys.erase(key);
        throw;
    }
    int64_t count = int64_t(placed.size());
    if (autoincrement && !placed.empty() && placed.rbegin()->first > largestRowId) largestRowId = placed.rbegin()->first;
    rows.merge(placed);
    return count;
}

int64_t MemoryTable::erase(const std::function<bool(const std::vector<DBValue>&)>& doomed) {
    int64_t removed = 0;
    for (auto row = rows.begin(); row != rows.end();) {
        if (doomed && !doomed(row->second)) {
            ++row;
            continue;
        }
        for (Unique& unique : uniques)
            if (auto key = unique.keyOf(row->second)) unique.keys.erase(*key);
        row = rows.erase(row);
        ++removed;
    }
    return removed;
}

} // namespace vesk::stdlib
