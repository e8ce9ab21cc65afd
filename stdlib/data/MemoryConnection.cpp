#include "stdlib/data/MemoryConnection.h"

#include "stdlib/data/SqlCondition.h"
#include "stdlib/data/SqlText.h"

#include <algorithm>
#include <cstdio>

namespace vesk::stdlib {

namespace {

// Whether `upper` begins with the words of `keywords` (single spaces standing for any blanks)
// followed by a blank or the end; gives the position after them.
std::optional<size_t> afterKeywords(const std::string& upper, const std::string& keywords) {
    size_t at = 0;
    for (size_t k = 0; k < keywords.size(); ++k) {
        if (keywords[k] == ' ') {
            if (at >= upper.size() || !SqlText::isSpace(upper[at])) return std::nullopt;
            while (at < upper.size() && SqlText::isSpace(upper[at])) ++at;
        } else {
            if (at >= upper.size() || upper[at] != keywords[k]) return std::nullopt;
            ++at;
        }
    }
    if (at < upper.size() && !SqlText::isSpace(upper[at]) && upper[at] != '(') return std::nullopt;
    return at;
}

// Removes a leading "IF NOT EXISTS" / "IF EXISTS" clause (any letter case, followed by a blank);
// true when it was there.
bool stripClause(std::string& text, const std::string& clause) {
    auto after = afterKeywords(SqlText::upper(text), clause);
    if (!after || *after >= text.size()) return false;
    text = SqlText::trim(text.substr(*after));
    return true;
}

std::string tableName(const std::string& text) {
    auto name = SqlText::identifier(text);
    if (!name) refuseUnsupported("the table name \"" + text + "\"");
    return *name;
}

} // namespace

int64_t MemoryConnection::refuse(const SqlRefusal& refusal) {
    errorText = refusal.message;
    if (refusal.unsupported && !toldUnsupported) {
        // Said once per connection: the statement fails rather than give another answer
        // than SQLite would, and a script that relies on it should know why.
        toldUnsupported = true;
        std::string note = "warning: " + refusal.message + " (SQLite is not available; such statements fail)\n";
        std::fwrite(note.data(), 1, note.size(), stderr);
        std::fflush(stderr);
    }
    return -1;
}

std::optional<std::vector<std::string>> MemoryConnection::statements(const std::string& sql, const DBValues* values) {
    if (sql.find('\0') != std::string::npos) {
        refuse({"the SQL text holds a NUL byte"});
        return std::nullopt;
    }
    std::string bound;
    if (values) {
        std::string error;
        auto written = SqlText::bindPlaceholders(sql, *values, error);
        if (!written) {
            refuse({error});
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
        refuse({"values can be bound to a single statement only"});
        return std::nullopt;
    }
    return texts;
}

int64_t MemoryConnection::execute(const std::string& sql, const DBValues* values) {
    auto texts = statements(sql, values);
    if (!texts) return -1;
    int64_t changed = 0;
    for (const std::string& text : *texts) {
        int64_t result = runOne(text, nullptr);
        if (result < 0) return result;
        changed += result;
    }
    return changed;
}

std::optional<std::vector<DBRow>> MemoryConnection::tryQuery(const std::string& sql, const DBValues* values) {
    auto texts = statements(sql, values);
    if (!texts) return std::nullopt;
    if (texts->size() != 1) {
        refuse({texts->empty() ? "no SQL statement to run" : "a query takes a single statement"});
        return std::nullopt;
    }
    std::vector<DBRow> rows;
    if (runOne(texts->front(), &rows) < 0) return std::nullopt;
    return rows;
}

int64_t MemoryConnection::runOne(const std::string& text, std::vector<DBRow>* rows) {
    std::string upper = SqlText::upper(text);
    try {
        if (afterKeywords(upper, "SELECT") || upper.rfind("SELECT*", 0) == 0) {
            std::vector<DBRow> selected = select(text, upper);
            if (rows) *rows = std::move(selected);
            return 0;
        }
        return executeOne(text, upper);
    } catch (const SqlRefusal& refusal) {
        return refuse(refusal);
    }
}

int64_t MemoryConnection::executeOne(const std::string& text, const std::string& upper) {
    if (afterKeywords(upper, "CREATE TABLE")) return createTable(text);
    if (afterKeywords(upper, "INSERT INTO")) return insert(text, upper);
    if (afterKeywords(upper, "DELETE FROM")) return deleteFrom(text, upper);
    if (afterKeywords(upper, "DROP TABLE")) return dropTable(text);
    if (auto result = transactionStatement(upper)) return *result;
    refuseUnsupported("the statement \"" + text + "\"");
}

MemoryTable& MemoryConnection::table(const std::string& name) {
    auto found = tables.find(SqlText::folded(name));
    if (found == tables.end()) failStatement("no such table: " + name);
    return found->second;
}

int64_t MemoryConnection::createTable(const std::string& text) {
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    size_t start = *afterKeywords(SqlText::upper(text), "CREATE TABLE");
    if (open == std::string::npos || close == std::string::npos || open >= close)
        refuseUnsupported("CREATE TABLE without a column list");
    if (!SqlText::trim(text.substr(close + 1)).empty())
        refuseUnsupported("\"" + SqlText::trim(text.substr(close + 1)) + "\" after a column list");
    std::string written = SqlText::trim(text.substr(start, open - start));
    bool conditional = stripClause(written, "IF NOT EXISTS");
    if (written.empty()) failStatement("CREATE TABLE without a name");
    std::string name = tableName(written);
    if (SqlText::folded(name).rfind("sqlite_", 0) == 0)
        failStatement("object name reserved for internal use: " + name);
    if (tables.count(SqlText::folded(name))) {
        if (conditional) return 0;
        failStatement("table " + name + " already exists");
    }
    tables.emplace(SqlText::folded(name), MemoryTable::declare(name, text.substr(open + 1, close - open - 1)));
    return 0;
}

int64_t MemoryConnection::insert(const std::string& text, const std::string& upper) {
    size_t start = *afterKeywords(upper, "INSERT INTO");
    size_t valuesAt = SqlText::findKeyword(upper, "VALUES", start);
    if (valuesAt == std::string::npos) refuseUnsupported("INSERT without VALUES");
    std::string target = SqlText::trim(text.substr(start, valuesAt - start));
    std::string valuesText = SqlText::trim(text.substr(valuesAt + 6));

    std::string written = target;
    std::vector<std::string> names;
    size_t paren = target.find('(');
    if (paren != std::string::npos) {
        written = SqlText::trim(target.substr(0, paren));
        size_t closing = SqlText::skipGroup(target, paren);
        if (closing != target.size()) refuseUnsupported("the INSERT target \"" + target + "\"");
        for (const std::string& piece : SqlText::splitTopLevel(target.substr(paren + 1, closing - paren - 2), ',')) {
            auto column = SqlText::identifier(SqlText::trim(piece));
            if (!column) refuseUnsupported("the INSERT column \"" + SqlText::trim(piece) + "\"");
            names.push_back(*column);
        }
    }
    std::string name = tableName(written);

    // Every tuple is read before anything changes, so a malformed statement inserts nothing.
    std::vector<std::vector<DBValue>> tuples;
    for (size_t at = 0; at < valuesText.size();) {
        if (valuesText[at] != '(') refuseUnsupported("\"" + valuesText.substr(at) + "\" in INSERT");
        size_t end = SqlText::skipGroup(valuesText, at);
        if (end == std::string::npos) failStatement("unclosed VALUES tuple");
        std::string inside = valuesText.substr(at + 1, end - at - 2);
        auto values = SqlText::parseValues(inside);
        if (!values) {
            // A plain name is a column, of which VALUES has none in scope.
            for (const std::string& piece : SqlText::splitTopLevel(inside, ',')) {
                std::string word = SqlText::trim(piece);
                std::string upperWord = SqlText::upper(word);
                if (SqlText::isIdentifier(word) && upperWord != "TRUE" && upperWord != "FALSE" &&
                    upperWord.rfind("CURRENT_", 0) != 0)
                    failStatement("no such column: " + word);
            }
            refuseUnsupported("values other than literals in " + valuesText.substr(at, end - at));
        }
        tuples.push_back(std::move(*values));
        at = end;
        while (at < valuesText.size() && SqlText::isSpace(valuesText[at])) ++at;
        if (at < valuesText.size()) {
            if (valuesText[at] != ',') refuseUnsupported("\"" + valuesText.substr(at) + "\" in INSERT");
            ++at;
            while (at < valuesText.size() && SqlText::isSpace(valuesText[at])) ++at;
            if (at >= valuesText.size()) failStatement("incomplete VALUES list");
        }
    }
    if (tuples.empty()) failStatement("INSERT without values");

    MemoryTable& into = table(name);
    std::vector<size_t> targets;
    for (const std::string& column : names) {
        auto index = into.find(column);
        if (!index) failStatement("table " + into.name + " has no column named " + column);
        if (std::find(targets.begin(), targets.end(), *index) != targets.end())
            refuseUnsupported("a column named twice in INSERT");
        targets.push_back(*index);
    }
    if (names.empty())
        for (size_t i = 0; i < into.columns.size(); ++i) targets.push_back(i);
    for (const std::vector<DBValue>& tuple : tuples) {
        if (tuple.size() != tuples.front().size()) failStatement("all VALUES must have the same number of terms");
        if (tuple.size() == targets.size()) continue;
        if (names.empty())
            failStatement("table " + into.name + " has " + std::to_string(targets.size()) + " columns but " +
                          std::to_string(tuple.size()) + " values were supplied");
        failStatement(std::to_string(tuple.size()) + " values for " + std::to_string(targets.size()) + " columns");
    }
    return into.insert(targets, tuples, lastRowId);
}

int64_t MemoryConnection::deleteFrom(const std::string& text, const std::string& upper) {
    size_t start = *afterKeywords(upper, "DELETE FROM");
    size_t whereAt = SqlText::findKeyword(upper, "WHERE", start);
    MemoryTable& from = table(tableName(
        SqlText::trim(text.substr(start, whereAt == std::string::npos ? std::string::npos : whereAt - start))));
    if (whereAt == std::string::npos) return from.erase(nullptr);
    SqlCondition condition = SqlCondition::parse(text.substr(whereAt + 5), from);
    return from.erase([&](const std::vector<DBValue>& cells) { return condition.matches(cells); });
}

int64_t MemoryConnection::dropTable(const std::string& text) {
    std::string written = SqlText::trim(text.substr(*afterKeywords(SqlText::upper(text), "DROP TABLE")));
    bool conditional = stripClause(written, "IF EXISTS");
    std::string name = tableName(written);
    if (!tables.erase(SqlText::folded(name)) && !conditional) failStatement("no such table: " + name);
    return 0;
}

bool MemoryConnection::beginTransaction() {
    if (saved) return refuse({"cannot start a transaction within a transaction"}) == 0;
    saved = tables;
    return true;
}

bool MemoryConnection::commit() {
    if (!saved) return refuse({"cannot commit - no transaction is active"}) == 0;
    saved.reset();
    return true;
}

bool MemoryConnection::rollback() {
    if (!saved) return refuse({"cannot rollback - no transaction is active"}) == 0;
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
    // At most BEGIN, its kind and TRANSACTION: SQLite's optional transaction name is not taken.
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

std::vector<DBRow> MemoryConnection::select(const std::string& text, const std::string& upper) {
    size_t fromAt = SqlText::findKeyword(upper, "FROM", 6);
    if (fromAt == std::string::npos) refuseUnsupported("SELECT without FROM");
    std::string columnList = SqlText::trim(text.substr(6, fromAt - 6));
    std::string rest = SqlText::trim(text.substr(fromAt + 4));
    // The table name runs to the first blank, outside quotes.
    std::vector<std::string> restWords = SqlText::tokens(rest);
    if (restWords.empty()) failStatement("SELECT without a table");
    const MemoryTable& from = table(tableName(restWords[0]));
    std::string tail = SqlText::trim(rest.substr(restWords[0].size()));

    std::optional<SqlCondition> condition;
    if (!tail.empty()) {
        if (SqlText::findKeyword(SqlText::upper(tail), "WHERE") != 0) refuseUnsupported("\"" + tail + "\" in SELECT");
        condition = SqlCondition::parse(tail.substr(5), from);
    }
    std::vector<size_t> wanted;
    if (columnList == "*") {
        for (size_t i = 0; i < from.columns.size(); ++i) wanted.push_back(i);
    } else {
        for (const std::string& piece : SqlText::splitTopLevel(columnList, ',')) {
            std::string column = SqlText::trim(piece);
            if (!SqlText::isIdentifier(column)) refuseUnsupported("the result column \"" + column + "\"");
            wanted.push_back(from.column(column));
        }
    }
    std::vector<DBRow> result;
    for (const auto& [id, cells] : from.rows) {
        if (condition && !condition->matches(cells)) continue;
        DBRow row;
        for (size_t column : wanted) row[from.columns[column].name] = cells[column];
        result.push_back(std::move(row));
    }
    if (result.size() > 1) {
        std::vector<size_t> read = wanted;
        if (condition)
            for (size_t column : condition->columns()) read.push_back(column);
        if (from.mayReadThroughIndex(read, condition ? condition->searchable() : std::vector<size_t>{}))
            refuseUnsupported("giving the rows of " + from.name + " in the order of a UNIQUE column's index");
    }
    return result;
}

std::vector<std::string> MemoryConnection::getTables() {
    std::vector<std::string> names;
    names.reserve(tables.size());
    for (const auto& entry : tables) names.push_back(entry.second.name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vesk::stdlib
