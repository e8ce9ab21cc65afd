#pragma once

#include "stdlib/data/DatabaseConnection.h"
#include "stdlib/data/MemoryJournal.h"
#include "stdlib/data/MemoryTable.h"
#include "stdlib/data/SqlTokens.h"

#include <optional>
#include <unordered_map>

namespace vesk::stdlib {

// The engine used when SQLite is not available: tables kept in memory for the life of the
// connection, and a small SQL subset answered as SQLite answers it (row ids, type affinity,
// constraints, names in any letter case). Statements: CREATE TABLE [IF NOT EXISTS], INSERT
// INTO ... [(columns)] VALUES (...)[, (...)], DELETE FROM ... [WHERE ...], DROP TABLE [IF
// EXISTS], BEGIN / COMMIT / END / ROLLBACK; a text may hold several, separated by semicolons.
// Queries: SELECT * or a list of column names FROM one table, with an optional WHERE of
// `column op literal` terms joined by AND. Anything else fails, with lastError set, rather
// than give another answer than SQLite's; the first such refusal on a connection is also
// told once on standard error. The text is read by SQLite's tokenizer rules (quotes, comments,
// numbers); placeholder values are bound to their tokens. A transaction keeps a journal of
// what it changed, which rollback (or closing the connection) undoes.
class MemoryConnection final : public DatabaseConnection {
public:
    explicit MemoryConnection(std::string name) : name(std::move(name)) {}

    bool open(const std::string& path) override {
        name = path;
        opened = true;
        return true;
    }
    // Like SQLite, closing rolls back a transaction still open.
    void close() override {
        if (inTransaction) rollback();
        opened = false;
    }
    bool isOpen() const override { return opened; }
    using DatabaseConnection::execute;
    using DatabaseConnection::tryQuery;
    int64_t execute(const std::string& sql, const DBValues* values) override;
    std::optional<std::vector<DBRow>> tryQuery(const std::string& sql, const DBValues* values) override;
    // The table names as declared, sorted.
    std::vector<std::string> getTables() override;
    bool beginTransaction() override;
    bool commit() override;
    bool rollback() override;
    // The row id of the last row an INSERT placed on this connection.
    int64_t lastInsertRowId() const override { return lastRowId; }
    std::string lastError() const override { return errorText; }

private:
    // The statements of `sql` with their values bound; null (with errorText set) when the text
    // holds a NUL byte, or when values were given and do not fit it. Without values, the
    // statements before one that cannot be read are given, and `unreadable` says why that one
    // failed: they run, as SQLite runs them, before the failure is reported.
    std::optional<std::vector<SqlStatement>> statements(const std::string& sql, const DBValues* values,
                                                        std::optional<SqlRefusal>& unreadable);
    // Runs one statement; with `rows`, a SELECT's rows go there. -1 when it was refused.
    int64_t runOne(const SqlStatement& statement, std::vector<DBRow>* rows);
    std::vector<DBRow> select(SqlCursor& in);
    int64_t createTable(SqlCursor& in);
    int64_t insert(SqlCursor& in);
    int64_t deleteFrom(SqlCursor& in);
    int64_t dropTable(SqlCursor& in);
    // BEGIN, COMMIT, END and ROLLBACK as statements; nullopt when the statement is none of them.
    std::optional<int64_t> transactionStatement(SqlCursor& in);
    MemoryTable& table(const std::string& tableName);
    // Records why a statement was not carried out; returns what execute reports for it.
    int64_t refuse(const SqlRefusal& refusal);

    std::string name;
    bool opened = true;
    int64_t lastRowId = 0;
    // Tables by their name in lower case.
    std::unordered_map<std::string, MemoryTable> tables;
    bool inTransaction = false;
    // What the open transaction changed.
    MemoryJournal journal;
    std::string errorText;
    bool toldUnsupported = false;
};

} // namespace vesk::stdlib
