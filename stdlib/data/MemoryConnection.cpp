/*
 * Answers a small subset of SQL over tables held in a map under their folded names. execute and
 * tryQuery have the text split and bound by statements, then pass the result to runOne, which
 * picks a handler by the leading keywords and gives it a cursor over the tokens. Handlers give up
 * by throwing SqlRefusal, which runOne turns into -1 while refuse keeps the message for lastError.
 * Changes go straight into the tables; while a transaction is open the handlers also tell the
 * journal, which commit discards and rollback plays backwards.
 */
#include "stdlib/data/MemoryConnection.h"

#include "stdlib/data/SqlCondition.h"
#include "stdlib/data/SqlText.h"

#include <algorithm>
#include <cstdio>

namespace vesk::stdlib {

namespace {

// The text of the result column starting at the cursor: its tokens up to a "," or FROM
// outside parentheses.
std::string resultColumnText(SqlCursor& in) {
    size_t from = in.position();
    // Depth keeps a comma inside a call from ending the column: for max(a, b), c the text runs up
    // to the second comma. The cursor is moved along the way, which select can afford because it
    // refuses the statement right after.
    int depth = 0;
    while (!in.atEnd()) {
        const SqlToken& token = in.peek();
        if (depth == 0 && (token.isSymbol(",") || token.is("FROM"))) break;
        if (token.isSymbol("(")) ++depth;
        if (token.isSymbol(")")) --depth;
        in.next();
    }
    return in.textSince(from);
}

} // namespace

// The one place that writes errorText, so lastError keeps the latest failure even after later
// statements succeed. The -1 is returned for callers to pass on, or to compare with 0 where they
// need a false.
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

std::optional<std::vector<SqlStatement>> MemoryConnection::statements(const std::string& sql, const DBValues* values,
                                                                      std::optional<SqlRefusal>& unreadable) {
    // Checked before the lexer sees the text, so nothing in front of the NUL byte runs either.
    if (sql.find('\0') != std::string::npos) {
        refuse({"the SQL text holds a NUL byte"});
        return std::nullopt;
    }
    // Both the lexer and failStatement report by throwing; the catch below turns that into the
    // null result, with the message already recorded.
    try {
        // With values the text is one statement, read whole before anything runs.
        std::vector<SqlStatement> list = SqlLexer::statements(sql, values ? nullptr : &unreadable);
        if (values && list.size() > 1) failStatement("values can be bound to a single statement only");
        // All statements are bound before the list is handed back, so a value that does not fit
        // stops the text before its first statement runs.
        for (SqlStatement& statement : list) SqlLexer::bind(statement, values);
        return list;
    } catch (const SqlRefusal& refusal) {
        refuse(refusal);
        return std::nullopt;
    }
}

int64_t MemoryConnection::execute(const std::string& sql, const DBValues* values) {
    std::optional<SqlRefusal> unreadable;
    auto list = statements(sql, values, unreadable);
    if (!list) return -1;
    // An empty list with `unreadable` set means that the very first statement could not be read;
    // that case falls through to the end, where the reader's own message is reported.
    if (list->empty() && !unreadable) return refuse({"no SQL statement to run"});
    // Sums the rows changed over the whole text: an INSERT of two rows followed by a DELETE of one
    // gives 3, and statements such as CREATE TABLE add 0. At the first negative result the sum is
    // dropped, but what the earlier statements did stays.
    int64_t changed = 0;
    for (const SqlStatement& statement : *list) {
        int64_t result = runOne(statement, nullptr);
        if (result < 0) return result;
        changed += result;
    }
    if (unreadable) return refuse(*unreadable);
    return changed;
}

std::optional<std::vector<DBRow>> MemoryConnection::tryQuery(const std::string& sql, const DBValues* values) {
    std::optional<SqlRefusal> unreadable;
    auto list = statements(sql, values, unreadable);
    if (!list) return std::nullopt;
    // Unlike execute, a query runs nothing when part of its text is unreadable, even if a good
    // statement comes first.
    if (unreadable) {
        refuse(*unreadable);
        return std::nullopt;
    }
    if (list->size() != 1) {
        refuse({list->empty() ? "no SQL statement to run" : "a query takes a single statement"});
        return std::nullopt;
    }
    std::vector<DBRow> rows;
    if (runOne(list->front(), &rows) < 0) return std::nullopt;
    return rows;
}

// Tries the supported openings in turn. A SELECT counts as 0 changed rows, and its rows are
// dropped when `rows` is null, as when it comes through execute. refuseUnsupported throws into the
// catch below, so every path returns a value.
int64_t MemoryConnection::runOne(const SqlStatement& statement, std::vector<DBRow>* rows) {
    SqlCursor in(statement);
    try {
        if (in.keyword("SELECT")) {
            std::vector<DBRow> selected = select(in);
            if (rows) *rows = std::move(selected);
            return 0;
        }
        if (in.keywords("CREATE TABLE")) return createTable(in);
        if (in.keywords("INSERT INTO")) return insert(in);
        if (in.keywords("DELETE FROM")) return deleteFrom(in);
        if (in.keywords("DROP TABLE")) return dropTable(in);
        if (auto result = transactionStatement(in)) return *result;
        refuseUnsupported("the statement \"" + statement.text + "\"");
    } catch (const SqlRefusal& refusal) {
        return refuse(refusal);
    }
}

// Throws rather than returning null, so callers can use the reference at once. It stays valid
// while other tables come and go, but not past the erasing of this one.
MemoryTable& MemoryConnection::table(const std::string& name) {
    auto found = tables.find(SqlText::folded(name));
    if (found == tables.end()) failStatement("no such table: " + name);
    return found->second;
}

int64_t MemoryConnection::createTable(SqlCursor& in) {
    bool conditional = in.keywords("IF NOT EXISTS");
    // An IF still at the cursor is not a complete IF NOT EXISTS, and must not be read on as if it
    // began the table's name.
    if (in.peek().is("IF")) refuseUnsupported("CREATE TABLE " + in.rest());
    std::string name = in.name("table name");
    if (!in.symbol("(")) refuseUnsupported("CREATE TABLE without a column list");
    std::string key = SqlText::folded(name);
    bool exists = tables.count(key) != 0;
    // Optional because the table is built inside the try and used after it. The column list is
    // read even when the table exists, so errors in it come before "already exists".
    std::optional<MemoryTable> declared;
    try {
        declared = MemoryTable::declare(name, in);
    } catch (const SqlRefusal& refusal) {
        // SQLite does not look at the columns of a table that is not created, so it reports
        // no error in them; only the syntax is checked, which the engine does not tell apart.
        if (conditional && exists && !refusal.unsupported) refuseUnsupported("CREATE TABLE IF NOT EXISTS of a table that exists, with " + refusal.message);
        throw;
    }
    if (!in.atEnd()) refuseUnsupported("\"" + in.rest() + "\" after a column list");
    // The key is already folded, so SQLITE_x is refused just like sqlite_x.
    if (key.rfind("sqlite_", 0) == 0) failStatement("object name reserved for internal use: " + name);
    if (exists) {
        if (conditional) return 0;
        failStatement("table " + name + " already exists");
    }
    tables.emplace(key, std::move(*declared));
    if (inTransaction) journal.tableCreated(key);
    return 0;
}

int64_t MemoryConnection::insert(SqlCursor& in) {
    std::string name = in.name("table name");
    std::vector<std::string> names;
    if (in.symbol("(")) {
        do {
            names.push_back(in.name("column name"));
        } while (in.symbol(","));
        if (!in.symbol(")")) refuseUnsupported("\"" + in.rest() + "\" in the INSERT column list");
    }
    if (!in.keyword("VALUES")) refuseUnsupported("INSERT without VALUES");

    // Every tuple is read before anything changes, so a malformed statement inserts nothing.
    std::vector<std::vector<DBValue>> tuples;
    // Syntax is settled here before the table is looked up, so a malformed tuple is reported ahead
    // of a missing table.
    do {
        size_t from = in.position();
        if (!in.symbol("(")) {
            if (in.atEnd()) failStatement("incomplete input");
            refuseUnsupported("\"" + in.rest() + "\" in INSERT");
        }
        std::vector<DBValue> tuple;
        do {
            const SqlToken& token = in.peek();
            auto value = in.literal();
            if (value) {
                tuple.push_back(std::move(*value));
                // In a do-while, continue goes to the condition, so this still consumes the comma
                // and reads the next value.
                continue;
            }
            if (token.kind == SqlToken::Kind::End) failStatement("incomplete input");
            if (token.isSymbol(",") || token.isSymbol(")")) failStatement("near \"" + token.text + "\": syntax error");
            // A name is a column, of which VALUES has none in scope.
            bool alone = in.peek(1).isSymbol(",") || in.peek(1).isSymbol(")");
            // Only a lone name earns "no such column": foo in (foo) does, while foo(1) or foo + 1
            // is an expression and is refused as unsupported.
            bool plainName = token.kind == SqlToken::Kind::QuotedName ||
                             (token.kind == SqlToken::Kind::Word && !isReservedWord(SqlText::upper(token.text)) &&
                              !isExpressionWord(token));
            if (alone && plainName) failStatement("no such column: " + token.text);
            refuseUnsupported("values other than literals in " + in.rest());
        } while (in.symbol(","));
        // Reached when something follows a literal, as in (1 + 2): the 1 is taken as a value and
        // the + is neither a comma nor a closing parenthesis.
        if (!in.symbol(")")) refuseUnsupported("values other than literals in " + in.textSince(from) + " " + in.rest());
        tuples.push_back(std::move(tuple));
    } while (in.symbol(","));
    if (!in.atEnd()) refuseUnsupported("\"" + in.rest() + "\" in INSERT");

    MemoryTable& into = table(name);
    // targets[i] is the table column that takes the i-th value of a tuple. For a table (a, b, c)
    // and the list (c, a) it holds 2, 0; without a list it is 0, 1, 2.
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
    // Uneven tuples are told apart from a wrong count. With two columns, (1, 2), (3) fails because
    // the tuples differ in length, while (1), (2) fails because one value was supplied for two
    // columns.
    for (const std::vector<DBValue>& tuple : tuples) {
        if (tuple.size() != tuples.front().size()) failStatement("all VALUES must have the same number of terms");
        if (tuple.size() == targets.size()) continue;
        if (names.empty())
            failStatement("table " + into.name + " has " + std::to_string(targets.size()) + " columns but " +
                          std::to_string(tuple.size()) + " values were supplied");
        failStatement(std::to_string(tuple.size()) + " values for " + std::to_string(targets.size()) + " columns");
    }
    if (!inTransaction) return into.insert(targets, tuples, lastRowId);
    std::vector<int64_t> placed;
    // Read before the insert, so that the journal holds the counter as it stood before these rows.
    int64_t counter = into.counter();
    int64_t count = into.insert(targets, tuples, lastRowId, &placed);
    journal.rowsAdded(SqlText::folded(name), std::move(placed), counter);
    return count;
}

int64_t MemoryConnection::deleteFrom(SqlCursor& in) {
    std::string name = in.name("table name");
    MemoryTable& from = table(name);
    std::optional<SqlCondition> condition;
    if (!in.atEnd()) {
        if (!in.keyword("WHERE")) refuseUnsupported("\"" + in.rest() + "\" in DELETE");
        condition = SqlCondition::parse(in, from);
    }
    // Dereferences `condition`, so it may only be called when there is a WHERE. Without one,
    // `picks` stays an empty function, which is how erase is told that there is no condition.
    auto doomed = [&](const std::vector<DBValue>& cells) { return condition->matches(cells); };
    std::function<bool(const std::vector<DBValue>&)> picks;
    if (condition) picks = doomed;
    if (!inTransaction) return from.erase(picks);
    std::vector<MemoryTable::Row> removed;
    // The removed rows are collected only inside a transaction, where a rollback may have to put
    // them back.
    int64_t count = from.erase(picks, &removed);
    journal.rowsRemoved(SqlText::folded(name), std::move(removed));
    return count;
}

int64_t MemoryConnection::dropTable(SqlCursor& in) {
    bool conditional = in.keywords("IF EXISTS");
    std::string name = in.name("table name");
    if (!in.atEnd()) refuseUnsupported("\"" + in.rest() + "\" in DROP TABLE");
    auto found = tables.find(SqlText::folded(name));
    if (found == tables.end()) {
        if (!conditional) failStatement("no such table: " + name);
        return 0;
    }
    // The journal takes over the table's contents before the entry is erased; the other way round,
    // `found` would no longer be valid.
    if (inTransaction) journal.tableDropped(found->first, std::move(found->second));
    tables.erase(found);
    return 0;
}

// The journal is empty at this point, since commit and rollback both leave it so. Setting the flag
// is therefore enough to start recording.
bool MemoryConnection::beginTransaction() {
    if (inTransaction) return refuse({"cannot start a transaction within a transaction"}) == 0;
    inTransaction = true;
    return true;
}

bool MemoryConnection::commit() {
    if (!inTransaction) return refuse({"cannot commit - no transaction is active"}) == 0;
    // The changes are already in the tables, so committing only forgets how to undo them.
    journal.clear();
    inTransaction = false;
    return true;
}

bool MemoryConnection::rollback() {
    if (!inTransaction) return refuse({"cannot rollback - no transaction is active"}) == 0;
    // Only the tables go back: lastRowId keeps the id of the last row inserted, even if that row
    // is undone, as in SQLite.
    journal.undo(tables);
    inTransaction = false;
    return true;
}

// Tokens may have been consumed when this gives nullopt; runOne tries it last and then refuses
// with the full statement text, so the cursor's place no longer matters. A verb that fails, such
// as a second BEGIN, gives -1 with its error already recorded.
std::optional<int64_t> MemoryConnection::transactionStatement(SqlCursor& in) {
    size_t from = in.position();
    enum { Begin, Commit, Rollback } verb;
    if (in.keyword("BEGIN")) {
        verb = Begin;
        // Takes at most one of the three modes. They make no difference here, as none is
        // remembered.
        if (!in.keyword("DEFERRED") && !in.keyword("IMMEDIATE")) in.keyword("EXCLUSIVE");
    } else if (in.keyword("COMMIT") || in.keyword("END")) {
        verb = Commit;
    } else if (in.keyword("ROLLBACK")) {
        verb = Rollback;
    } else {
        return std::nullopt;
    }
    in.keyword("TRANSACTION");
    // SQLite's optional transaction name (and ROLLBACK TO) are not taken.
    if (!in.atEnd() || in.position() == from) return std::nullopt;
    bool done = verb == Begin ? beginTransaction() : verb == Commit ? commit() : rollback();
    return done ? 0 : -1;
}

std::vector<DBRow> MemoryConnection::select(SqlCursor& in) {
    // The result columns, as their tokens; resolved once the table is known.
    std::vector<SqlToken> named;
    bool all = false;
    // A star counts only directly before FROM; in *, a it falls to the other branch and is refused
    // as a result column.
    if (in.peek().isSymbol("*") && in.peek(1).is("FROM")) {
        in.next();
        all = true;
    } else {
        do {
            const SqlToken& token = in.peek();
            bool plain = token.kind == SqlToken::Kind::QuotedName ||
                         (token.kind == SqlToken::Kind::Word && !isReservedWord(SqlText::upper(token.text)) &&
                          !isExpressionWord(token));
            bool alone = in.peek(1).isSymbol(",") || in.peek(1).is("FROM");
            // Rejects calls, arithmetic and aliases alike: in a AS b the name is plain, but
            // neither a comma nor FROM follows it.
            if (!plain || !alone) refuseUnsupported("the result column \"" + resultColumnText(in) + "\"");
            named.push_back(in.next());
        } while (in.symbol(","));
    }
    if (!in.keyword("FROM")) refuseUnsupported("SELECT without FROM");
    const MemoryTable& from = table(in.name("table name"));

    std::optional<SqlCondition> condition;
    if (!in.atEnd()) {
        if (!in.keyword("WHERE")) refuseUnsupported("\"" + in.rest() + "\" in SELECT");
        condition = SqlCondition::parse(in, from);
    }
    std::vector<size_t> wanted;
    if (all) {
        for (size_t i = 0; i < from.columns.size(); ++i) wanted.push_back(i);
    } else {
        for (const SqlToken& token : named) {
            auto found = from.find(token.text);
            // A "double-quoted" word that names no column is a text in SQLite.
            if (!found && (SqlText::isRowIdName(token.text) || (token.kind == SqlToken::Kind::QuotedName && token.quote == '"')))
                refuseUnsupported("the result column \"" + token.text + "\"");
            if (!found) failStatement("no such column: " + token.text);
            wanted.push_back(*found);
        }
    }
    std::vector<DBRow> result;
    // Cells are in the order of the declared columns, which is what the indexes in `wanted` refer
    // to. The row's keys use the declared spelling, not the one in the query.
    for (const auto& [id, cells] : from.rows) {
        if (condition && !condition->matches(cells)) continue;
        DBRow row;
        for (size_t column : wanted) row[from.columns[column].name] = handedOut(cells[column]);
        result.push_back(std::move(row));
    }
    // SQLite may answer from an index that covers the columns read, and so give the rows in that
    // index's order. The WHERE columns count as read too. With no row or a single one there is no
    // order to differ, so the check is skipped.
    if (result.size() > 1) {
        std::vector<size_t> read = wanted;
        if (condition)
            for (size_t column : condition->columns()) read.push_back(column);
        if (from.mayReadThroughIndex(read, condition ? condition->searchable() : std::vector<size_t>{}))
            refuseUnsupported("giving the rows of " + from.name + " in the order of a UNIQUE column's index");
    }
    return result;
}

// Sorting is needed because the map has no order of its own. It compares the declared names byte
// by byte, so Zoo comes before apple.
std::vector<std::string> MemoryConnection::getTables() {
    std::vector<std::string> names;
    names.reserve(tables.size());
    for (const auto& entry : tables) names.push_back(entry.second.name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vesk::stdlib
