/*
 * Reads a table's definitions from CREATE TABLE and keeps its rows in a map ordered by row id,
 * with one ordered key set beside them for each UNIQUE constraint. declare fills in the columns,
 * the row id column and the key sets; after that insert, erase, takeBack and putBack change rows
 * and key sets together, so that a set holds the keys of the stored rows that have no NULL in
 * them. A failure leaves as a thrown SqlRefusal, whose flag is false for an error in the statement
 * and true for something the engine does not support.
 */
#include "stdlib/data/MemoryTable.h"

#include "stdlib/data/SqlText.h"
#include "stdlib/data/SqlTokens.h"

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
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back until it
        // falls before a character's first byte. With a three-byte character at 199 to 201,
        // shown[200] is a continuation and the cut becomes 199.
        size_t cut = LONGEST;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown = shown.substr(0, cut) + "...";
    }
    throw SqlRefusal{"the in-memory database engine does not support " + shown, true};
}

namespace {

// The words that end a column's declared type and begin its constraints.
bool isConstraintWord(const SqlToken& token) {
    for (const char* word : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                             "REFERENCES", "GENERATED", "AS"})
        if (token.is(word)) return true;
    return false;
}

bool isTableConstraint(const SqlToken& token) {
    return token.is("PRIMARY") || token.is("UNIQUE") || token.is("CONSTRAINT") || token.is("CHECK") ||
           token.is("FOREIGN");
}

// Only looks at the token: the comma or parenthesis is left for the loop in declare to consume.
bool endsDefinition(const SqlToken& token) { return token.isSymbol(",") || token.isSymbol(")"); }

[[noreturn]] void syntaxError(const SqlToken& token) {
    if (token.kind == SqlToken::Kind::End) failStatement("incomplete input");
    failStatement("near \"" + token.text + "\": syntax error");
}

// A type's size argument: a number with an optional sign.
void signedNumber(SqlCursor& in) {
    if (in.peek().isSymbol("+") || in.peek().isSymbol("-")) in.next();
    const SqlToken& token = in.next();
    if (token.kind != SqlToken::Kind::Integer && token.kind != SqlToken::Kind::Float) syntaxError(token);
}

} // namespace

MemoryTable MemoryTable::declare(const std::string& name, SqlCursor& in) {
    MemoryTable table;
    table.name = name;
    bool constraints = false;
    do {
        // Each comma must be followed by a definition, so "(a INTEGER, )" fails here just as "()"
        // does.
        if (endsDefinition(in.peek())) syntaxError(in.peek());
        if (isTableConstraint(in.peek())) {
            constraints = true;
            table.declareTableConstraint(in);
        } else if (constraints) {
            // Columns come before the table's constraints.
            syntaxError(in.peek());
        } else {
            table.declareColumn(in);
        }
    } while (in.symbol(","));
    if (!in.symbol(")")) syntaxError(in.peek());
    if (table.columns.empty()) failStatement("CREATE TABLE " + name + " declares no column");
    return table;
}

void MemoryTable::declareColumn(SqlCursor& in) {
    std::string columnName = in.name("column name");
    // find ignores letter case, so "Id" after "id" is a duplicate.
    if (find(columnName)) failStatement("duplicate column name: " + columnName);
    MemoryColumn column;
    column.name = columnName;
    std::string type;
    // A declared type is any run of words up to a constraint word, joined by single spaces, and
    // may be missing altogether.
    while (in.peek().kind == SqlToken::Kind::Word && !isConstraintWord(in.peek())) {
        if (!type.empty()) type += ' ';
        type += in.next().text;
    }
    if (!type.empty() && in.peek().isSymbol("(")) {
        // The position is taken before the parenthesis, so that the size stays part of the type.
        // "INTEGER(4)" is then not the bare INTEGER that addPrimaryKey looks for.
        size_t from = in.position();
        in.next();
        signedNumber(in);
        if (in.symbol(",")) signedNumber(in);
        if (!in.symbol(")")) syntaxError(in.peek());
        type += in.textSince(from);
    }
    column.affinity = SqlValueRules::affinityOf(type);
    size_t index = columns.size();
    // The column and its type are stored before its constraints are read, because addPrimaryKey
    // looks the type up by index. The two vectors run in parallel, and from here on the column is
    // reached through columns[index], since the local one has been moved from.
    columns.push_back(std::move(column));
    declaredTypes.push_back(type);

    // Constraints come in any order. Text that runs out also ends the loop, and declare then
    // reports the missing ")".
    while (!endsDefinition(in.peek()) && !in.atEnd()) {
        if (in.keywords("PRIMARY KEY")) {
            bool descending = in.keyword("DESC");
            if (!descending) in.keyword("ASC");
            bool autoincrementing = in.keyword("AUTOINCREMENT");
            // A DESC key does not become the row id: it is passed on as not allowed to, and ends
            // up as a unique constraint.
            addPrimaryKey({index}, !descending, autoincrementing);
        } else if (in.keywords("NOT NULL")) {
            columns[index].notNull = true;
        } else if (in.keyword("NULL")) {
            // Allowed and the default: nothing to keep.
        } else if (in.keyword("UNIQUE")) {
            uniques.push_back({{index}, {}});
        } else if (in.keyword("DEFAULT")) {
            // Looks past a leading sign, so that a Value token behind "-" or "+" is refused as
            // well.
            const SqlToken& given = in.peek(in.peek().isSymbol("-") || in.peek().isSymbol("+") ? 1 : 0);
            if (given.kind == SqlToken::Kind::Value)
                failStatement("default value of column [" + columns[index].name + "] is not constant");
            std::optional<DBValue> value;
            try {
                value = in.literal();
            } catch (const SqlRefusal&) {
                // SQLite reports a literal it cannot read only when the default is used.
                value.reset();
            }
            // A literal that threw and one that was not there end alike, as something unsupported
            // rather than as an error in the statement.
            if (!value) refuseUnsupported("the default value " + in.rest());
            columns[index].defaultValue = std::move(*value);
        } else {
            refuseUnsupported("\"" + in.peek().text + "\" in a column definition");
        }
    }
}

void MemoryTable::declareTableConstraint(SqlCursor& in) {
    size_t from = in.position();
    bool primary = in.keywords("PRIMARY KEY");
    // CONSTRAINT, CHECK and FOREIGN are recognized by isTableConstraint only to be refused here by
    // name.
    if (!primary && !in.keyword("UNIQUE")) refuseUnsupported("the table constraint \"" + in.peek().text + "\"");
    if (!in.symbol("(")) refuseUnsupported("the table constraint \"" + in.textSince(from) + "\"");
    std::vector<size_t> keyColumns;
    do {
        std::string columnName = in.name("key column");
        // The name is resolved at once. That works because declare lets no column follow a table
        // constraint, so the columns are complete by now.
        keyColumns.push_back(column(columnName));
    } while (in.symbol(","));
    // Anything between the closing parenthesis and the end of the definition, such as a conflict
    // clause, is refused rather than passed over.
    if (!in.symbol(")") || !endsDefinition(in.peek())) refuseUnsupported("the table constraint \"" + in.textSince(from) + " " + in.peek().text + "\"");
    if (primary) addPrimaryKey(keyColumns, true, false);
    else uniques.push_back({keyColumns, {}});
}

void MemoryTable::addPrimaryKey(const std::vector<size_t>& keyColumns, bool integerKeyAllowed, bool autoincrementing) {
    if (hasPrimaryKey) failStatement("table \"" + name + "\" has more than one primary key");
    // A flag of its own is needed because rowIdColumn stays -1 for a key that is not the row id.
    hasPrimaryKey = true;
    // Only a column declared exactly INTEGER (and not DESC) becomes the row id; any other key
    // is a unique constraint that, as in SQLite, lets NULLs through.
    if (keyColumns.size() == 1 && integerKeyAllowed && SqlText::upper(declaredTypes[keyColumns[0]]) == "INTEGER") {
        // No key set is added for this column: the row map's own key keeps ids distinct, and
        // insert tests it.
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
    // Tried only after find, so a column really declared as "rowid" is used like any other.
    if (SqlText::isRowIdName(columnName)) refuseUnsupported("the row id by the name " + columnName);
    failStatement("no such column: " + columnName);
}

bool MemoryTable::mayReadThroughIndex(const std::vector<size_t>& read, const std::vector<size_t>& searched) const {
    auto holds = [](const std::vector<size_t>& list, size_t column) {
        return std::find(list.begin(), list.end(), column) != list.end();
    };
    for (const Unique& unique : uniques) {
        // A constraint has at least one column, since both places that parse one supply it, so
        // front() is valid.
        if (holds(searched, unique.columns.front())) return true;
        bool covering = true;
        // The row id counts as held by the index, because SQLite stores it in each index entry.
        // With UNIQUE (a, b) and row id column id, reading a and id is covered; reading a and c is
        // not. An empty `read` is covered by the first constraint.
        for (size_t column : read) covering = covering && (holds(unique.columns, column) || int(column) == rowIdColumn);
        if (covering) return true;
    }
    return false;
}

// Ids 3 and 7 stored and 9 placed give 10. An AUTOINCREMENT table whose counter is 12 gives 13
// even when its rows are gone, and a fresh one gives 1 from its counter of 0.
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

// The first cell that differs decides, so (1, 'x') comes before (1, 'y'). Both keys must have the
// same length, which holds because a set takes its keys from the keyOf of one constraint.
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
                            int64_t& lastRowId, std::vector<int64_t>* placedIds) {
    // New rows wait here and reach the table only once every tuple has passed. Keys go straight
    // into the constraints' sets, so that two tuples of one statement clash with each other as
    // they would with stored rows.
    std::map<int64_t, std::vector<DBValue>> placed;
    // The keys this statement added, taken back when a later row fails.
    std::vector<std::pair<Unique*, std::vector<DBValue>>> added;
    try {
        for (const std::vector<DBValue>& tuple : tuples) {
            std::vector<DBValue> cells(columns.size());
            std::vector<bool> given(columns.size(), false);
            for (size_t i = 0; i < targets.size(); ++i) {
                // Each tuple must hold a value for every target. A column named twice keeps the
                // later value.
                cells[targets[i]] = tuple[i];
                given[targets[i]] = true;
            }
            for (size_t c = 0; c < columns.size(); ++c) {
                // The row id column takes no default: a missing id is a new one, as in SQLite.
                if (!given[c] && int(c) != rowIdColumn) cells[c] = columns[c].defaultValue;
                // Affinity is applied before the id and the keys are taken from the cells, so that
                // both see the value as it will be stored. Defaults go through it too.
                cells[c] = SqlValueRules::stored(std::move(cells[c]), columns[c].affinity);
            }
            int64_t id;
            if (rowIdColumn >= 0 && cells[size_t(rowIdColumn)].type != DBValue::Null) {
                if (cells[size_t(rowIdColumn)].type != DBValue::Integer) failStatement("datatype mismatch");
                id = cells[size_t(rowIdColumn)].intValue;
            } else {
                id = newRowId(placed);
            }
            // The id is written back before the NOT NULL test, so a row id column declared NOT
            // NULL may still be left out of the statement.
            if (rowIdColumn >= 0) cells[size_t(rowIdColumn)] = DBValue::integer(id);
            for (size_t c = 0; c < columns.size(); ++c)
                if (columns[c].notNull && cells[c].type == DBValue::Null)
                    failStatement("NOT NULL constraint failed: " + name + "." + columns[c].name);
            // Only an id given by the statement can be found here, since newRowId goes above the
            // ids in both maps.
            if (rowIdColumn >= 0 && (rows.count(id) || placed.count(id)))
                failStatement("UNIQUE constraint failed: " + name + "." + columns[size_t(rowIdColumn)].name);
            for (Unique& unique : uniques) {
                auto key = unique.keyOf(cells);
                // A key with a NULL is neither tested nor kept: under UNIQUE (a, b) the row (1,
                // NULL) can be inserted twice.
                if (!key) continue;
                if (!unique.keys.insert(*key).second) {
                    std::string names;
                    for (size_t c : unique.columns) names += (names.empty() ? "" : ", ") + name + "." + columns[c].name;
                    failStatement("UNIQUE constraint failed: " + names);
                }
                // Recorded only after it went in. The key that clashed belongs to another row and
                // so is not erased in the handler below. The pointer stays valid because `uniques`
                // does not change during an insert.
                added.emplace_back(&unique, std::move(*key));
            }
            placed.emplace(id, std::move(cells));
            lastRowId = id;
        }
    } catch (const SqlRefusal&) {
        for (auto& [unique, key] : added) unique->keys.erase(key);
        throw;
    }
    // merge moves the rows out of `placed`, so the count, the counter and the ids are read before
    // it.
    int64_t count = int64_t(placed.size());
    if (autoincrement && !placed.empty() && placed.rbegin()->first > largestRowId) largestRowId = placed.rbegin()->first;
    if (placedIds)
        for (const auto& entry : placed) placedIds->push_back(entry.first);
    rows.merge(placed);
    return count;
}

int64_t MemoryTable::erase(const std::function<bool(const std::vector<DBValue>&)>& doomed, std::vector<Row>* removed) {
    int64_t count = 0;
    for (auto row = rows.begin(); row != rows.end();) {
        if (doomed && !doomed(row->second)) {
            ++row;
            continue;
        }
        // The keys are computed from the cells, so they must go before the cells are moved out.
        // The counter stays as it is, which keeps an AUTOINCREMENT table from giving the erased
        // ids again.
        removeKeys(row->second);
        if (removed) removed->emplace_back(row->first, std::move(row->second));
        row = rows.erase(row);
        ++count;
    }
    return count;
}

void MemoryTable::addKeys(const std::vector<DBValue>& cells) {
    for (Unique& unique : uniques)
        if (auto key = unique.keyOf(cells)) unique.keys.insert(std::move(*key));
}

void MemoryTable::removeKeys(const std::vector<DBValue>& cells) {
    for (Unique& unique : uniques)
        if (auto key = unique.keyOf(cells)) unique.keys.erase(*key);
}

void MemoryTable::takeBack(const std::vector<int64_t>& ids, int64_t previousCounter) {
    for (int64_t id : ids) {
        auto row = rows.find(id);
        if (row == rows.end()) continue;
        removeKeys(row->second);
        rows.erase(row);
    }
    // If ids 8 and 9 are taken back from an AUTOINCREMENT table whose counter was 7, the next new
    // id is 8 again.
    largestRowId = previousCounter;
}

// The ids must be free when this runs, because emplace leaves a row already there untouched;
// undoing later changes first sees to that. Keys are added before the cells are moved into the
// map.
void MemoryTable::putBack(std::vector<Row>& removed) {
    for (Row& row : removed) {
        addKeys(row.second);
        rows.emplace(row.first, std::move(row.second));
    }
}

} // namespace vesk::stdlib
