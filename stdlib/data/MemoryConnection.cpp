#include "stdlib/data/MemoryConnection.h"

#include "stdlib/data/SqlCondition.h"
#include "stdlib/data/SqlText.h"

#include <algorithm>

namespace vesk::stdlib {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A column name as declared: a surrounding pair of quotes, backticks or brackets is dropped.
std::string declaredName(const std::string& definition) {
    size_t end = 0;
    while (end < definition.size() && !SqlText::isSpace(definition[end])) ++end;
    std::string name = definition.substr(0, end);
    if (name.size() >= 2) {
        char first = name.front(), last = name.back();
        if ((first == '"' && last == '"') || (first == '`' && last == '`') || (first == '[' && last == ']'))
            name = name.substr(1, name.size() - 2);
    }
    return name;
}

// Table constraints in a column list declare no column.
bool isTableConstraint(const std::string& definition) {
    std::string word = SqlText::upper(definition.substr(0, definition.find_first_of(" \t\r\n(")));
    return word == "PRIMARY" || word == "FOREIGN" || word == "UNIQUE" || word == "CHECK" || word == "CONSTRAINT";
}

// Removes a leading "IF NOT EXISTS" / "IF EXISTS" clause (any letter case, followed by a blank);
// true when it was there.
bool stripClause(std::string& name, const std::string& clause) {
    if (name.size() <= clause.size() || SqlText::upper(name.substr(0, clause.size())) != clause ||
        !SqlText::isSpace(name[clause.size()]))
        return false;
    name = SqlText::trim(name.substr(clause.size()));
    return true;
}

} // namespace

int64_t MemoryConnection::refuse(const std::string& reason) {
    errorText = reason;
    return -1;
}

std::optional<std::vector<std::string>> MemoryConnection::statements(const std::string& sql, const DBValues* values) {
    if (sql.find('\0') != std::string::npos) {
        refuse("the SQL text holds a NUL byte");
        return std::nullopt;
    }
    std::string bound;
    if (values) {
        std::string error;
        auto written = SqlText::bindPlaceholders(sql, *values, error);
        if (!written) {
            refuse(error);
            return std::nullopt;
        }
        bound = std::move(*written);
    }
    std::vector<std::string> texts;
    for (std::string& piece : SqlText::splitTopLevel(values ? bound : sql, ';')) {
        std::string text = SqlText::trim(piece);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    if (values && texts.size() > 1) {
        refuse("values can be bound to a single statement only");
        return std::nullopt;
    }
    return texts;
}

int64_t MemoryConnection::execute(const std::string& sql, const DBValues* values) {
    auto texts = statements(sql, values);
    if (!texts) return -1;
    int64_t changed = 0;
    for (const std::string& text : *texts) {
        int64_t result = executeOne(text);
        if (result < 0) return result;
        changed += result;
    }
    return changed;
}

int64_t MemoryConnection::executeOne(const std::string& text) {
    std::string upper = SqlText::upper(text);
    if (startsWith(upper, "CREATE TABLE")) return createTable(text, upper);
    if (startsWith(upper, "INSERT INTO")) return insert(text, upper);
    if (startsWith(upper, "DELETE FROM")) return deleteFrom(text, upper);
    if (startsWith(upper, "DROP TABLE")) return dropTable(text, upper);
    if (auto result = transactionStatement(upper)) return *result;
    return refuse("statement not supported by the in-memory engine");
}

int64_t MemoryConnection::createTable(const std::string& text, const std::string&) {
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || open >= close)
        return refuse("CREATE TABLE without a column list");
    std::string tableName = SqlText::trim(text.substr(12, open - 12));
    bool conditional = stripClause(tableName, "IF NOT EXISTS");
    if (tableName.empty()) return refuse("CREATE TABLE without a name");
    if (tables.count(tableName)) return conditional ? 0 : refuse("table " + tableName + " already exists");
    Table table{tableName, {}, {}};
    for (const std::string& piece : SqlText::splitTopLevel(text.substr(open + 1, close - open - 1), ',')) {
        std::string definition = SqlText::trim(piece);
        if (definition.empty() || isTableConstraint(definition)) continue;
        table.columns.push_back(declaredName(definition));
    }
    tables[tableName] = std::move(table);
    return 0;
}

int64_t MemoryConnection::insert(const std::string& text, const std::string& upper) {
    size_t valuesAt = SqlText::findKeyword(upper, "VALUES", 11);
    if (valuesAt == std::string::npos) return refuse("INSERT without VALUES");
    std::string target = SqlText::trim(text.substr(11, valuesAt - 11));
    std::string valuesText = SqlText::trim(text.substr(valuesAt + 6));

    std::string tableName = target;
    std::vector<std::string> names;
    size_t paren = target.find('(');
    if (paren != std::string::npos) {
        tableName = SqlText::trim(target.substr(0, paren));
        size_t closing = target.find(')', paren);
        std::string list = target.substr(paren + 1, closing == std::string::npos ? std::string::npos : closing - paren - 1);
        if (!SqlText::trim(list).empty())
            for (const std::string& piece : SqlText::splitTopLevel(list, ',')) names.push_back(SqlText::trim(piece));
    }
    if (tableName.empty()) return refuse("INSERT without a table name");

    // Every tuple is read before anything changes, so a malformed statement inserts nothing.
    std::vector<std::vector<DBValue>> tuples;
    for (size_t at = 0; at < valuesText.size();) {
        if (valuesText[at] != '(') return refuse("malformed VALUES list");
        size_t end = SqlText::skipGroup(valuesText, at);
        if (end == std::string::npos) return refuse("unclosed VALUES tuple");
        tuples.push_back(SqlText::parseValues(valuesText.substr(at + 1, end - at - 2)));
        at = end;
        while (at < valuesText.size() && SqlText::isSpace(valuesText[at])) ++at;
        if (at < valuesText.size()) {
            if (valuesText[at] != ',') return refuse("malformed VALUES list");
            ++at;
            while (at < valuesText.size() && SqlText::isSpace(valuesText[at])) ++at;
            if (at >= valuesText.size()) return refuse("malformed VALUES list");
        }
    }
    if (tuples.empty()) return refuse("INSERT without values");

    auto found = tables.find(tableName);
    if (found == tables.end()) return refuse("no such table: " + tableName);
    Table& table = found->second;
    const std::vector<std::string>& keys = names.empty() ? table.columns : names;
    for (std::vector<DBValue>& values : tuples) {
        DBRow row;
        for (size_t i = 0; i < values.size(); ++i) {
            std::string key = i < keys.size() ? keys[i] : "col" + std::to_string(i);
            row[key] = std::move(values[i]);
        }
        table.rows.push_back(std::move(row));
        ++lastRowId;
    }
    return int64_t(tuples.size());
}

int64_t MemoryConnection::deleteFrom(const std::string& text, const std::string& upper) {
    size_t whereAt = SqlText::findKeyword(upper, "WHERE", 11);
    std::string tableName =
        SqlText::trim(text.substr(11, whereAt == std::string::npos ? std::string::npos : whereAt - 11));
    auto found = tables.find(tableName);
    if (found == tables.end()) return refuse("no such table: " + tableName);
    std::vector<DBRow>& rows = found->second.rows;
    if (whereAt == std::string::npos) {
        int64_t removed = int64_t(rows.size());
        rows.clear();
        return removed;
    }
    auto condition = SqlCondition::parse(text.substr(whereAt + 5));
    if (!condition) return refuse("condition not supported by the in-memory engine");
    size_t before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const DBRow& row) { return condition->matches(row); }),
               rows.end());
    return int64_t(before - rows.size());
}

int64_t MemoryConnection::dropTable(const std::string& text, const std::string&) {
    std::string tableName = SqlText::trim(text.substr(10));
    bool conditional = stripClause(tableName, "IF EXISTS");
    if (!tables.erase(tableName) && !conditional) return refuse("no such table: " + tableName);
    return 0;
}

bool MemoryConnection::beginTransaction() {
    if (saved) return refuse("cannot start a transaction within a transaction") == 0;
    saved = tables;
    return true;
}

bool MemoryConnection::commit() {
    if (!saved) return refuse("cannot commit - no transaction is active") == 0;
    saved.reset();
    return true;
}

bool MemoryConnection::rollback() {
    if (!saved) return refuse("cannot rollback - no transaction is active") == 0;
    tables = std::move(*saved);
    saved.reset();
    return true;
}

std::optional<int64_t> MemoryConnection::transactionStatement(const std::string& upper) {
    std::vector<std::string> words;
    for (size_t at = 0; at < upper.size();) {
        while (at < upper.size() && SqlText::isSpace(upper[at])) ++at;
        size_t end = at;
        while (end < upper.size() && !SqlText::isSpace(upper[end])) ++end;
        if (end > at) words.push_back(upper.substr(at, end - at));
        at = end;
    }
    if (words.empty() || words.size() > 3) return std::nullopt;
    const std::string& verb = words[0];
    size_t rest = 1;
    if (verb == "BEGIN" && rest < words.size() &&
        (words[rest] == "DEFERRED" || words[rest] == "IMMEDIATE" || words[rest] == "EXCLUSIVE"))
        ++rest;
    if (rest < words.size() && words[rest] == "TRANSACTION") ++rest;
    if (rest != words.size()) return std::nullopt;
    bool done;
    if (verb == "BEGIN") done = beginTransaction();
    else if (verb == "COMMIT" || verb == "END") done = commit();
    else if (verb == "ROLLBACK") done = rollback();
    else return std::nullopt;
    return done ? 0 : -1;
}

std::vector<DBRow> MemoryConnection::query(const std::string& sql, const DBValues* values) {
    auto texts = statements(sql, values);
    if (!texts) return {};
    if (texts->size() != 1) {
        refuse(texts->empty() ? "no SQL statement to run" : "a query takes a single statement");
        return {};
    }
    return queryOne(texts->front());
}

std::vector<DBRow> MemoryConnection::queryOne(const std::string& text) {
    std::vector<DBRow> result;
    std::string upper = SqlText::upper(text);
    if (upper.size() < 6 || upper.compare(0, 6, "SELECT") != 0) {
        refuse("only SELECT statements return rows");
        return result;
    }
    size_t fromAt = SqlText::findKeyword(upper, "FROM", 6);
    if (fromAt == std::string::npos) {
        refuse("SELECT without FROM is not supported by the in-memory engine");
        return result;
    }
    std::string columnList = SqlText::trim(text.substr(6, fromAt - 6));
    std::string rest = SqlText::trim(text.substr(fromAt + 4));
    size_t nameEnd = 0;
    while (nameEnd < rest.size() && !SqlText::isSpace(rest[nameEnd]) && rest[nameEnd] != ';') ++nameEnd;
    std::string tableName = rest.substr(0, nameEnd);
    std::string tail = SqlText::trim(rest.substr(nameEnd));

    std::optional<SqlCondition> condition;
    if (!tail.empty()) {
        std::string tailUpper = SqlText::upper(tail);
        if (SqlText::findKeyword(tailUpper, "WHERE") != 0 ||
            !(condition = SqlCondition::parse(tail.substr(5)))) {
            refuse("query not supported by the in-memory engine: " + tail);
            return result;
        }
    }
    bool everything = columnList == "*";
    std::vector<std::string> wanted;
    if (!everything) {
        for (const std::string& piece : SqlText::splitTopLevel(columnList, ',')) {
            wanted.push_back(SqlText::trim(piece));
            if (!SqlText::isIdentifier(wanted.back())) {
                refuse("column list not supported by the in-memory engine: " + columnList);
                return result;
            }
        }
    }
    auto found = tables.find(tableName);
    if (found == tables.end()) {
        refuse("no such table: " + tableName);
        return result;
    }
    for (const DBRow& row : found->second.rows) {
        if (condition && !condition->matches(row)) continue;
        if (everything) {
            result.push_back(row);
            continue;
        }
        DBRow picked;
        for (const std::string& column : wanted) {
            auto cell = row.find(column);
            if (cell != row.end()) picked[column] = cell->second;
        }
        result.push_back(std::move(picked));
    }
    return result;
}

std::vector<std::string> MemoryConnection::getTables() {
    std::vector<std::string> names;
    names.reserve(tables.size());
    for (const auto& entry : tables) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vesk::stdlib
