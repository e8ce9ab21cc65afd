#pragma once

#include "stdlib/data/DatabaseConnection.h"
#include "stdlib/data/SQLiteApi.h"

namespace vesk::stdlib {

// A database file (or ":memory:") driven through the SQLite library loaded at run time.
// Made closed; every operation on a closed connection fails without touching lastError.
// Another process that holds the file locked is waited for up to BUSY_TIMEOUT_MS.
class SQLiteConnection final : public DatabaseConnection {
public:
    static constexpr int BUSY_TIMEOUT_MS = 5000;

    explicit SQLiteConnection(SQLiteAPI& api) : api(&api) {}
    ~SQLiteConnection() override;
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    using DatabaseConnection::execute;
    using DatabaseConnection::tryQuery;

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return db != nullptr; }
    // Rows that the statements stepped over change; rows they yield are dropped.
    int64_t execute(const std::string& sql, const DBValues* values) override;
    // All rows of the one statement, or nullopt (with lastError set) when it fails to prepare,
    // any step fails or the text holds more than one statement.
    std::optional<std::vector<DBRow>> tryQuery(const std::string& sql, const DBValues* values) override;
    // User tables by name; tables whose names merely start with "sqlite" are listed too.
    std::vector<std::string> getTables() override;
    bool beginTransaction() override { return execute("BEGIN TRANSACTION;") >= 0; }
    bool commit() override { return execute("COMMIT;") >= 0; }
    bool rollback() override { return execute("ROLLBACK;") >= 0; }
    int64_t lastInsertRowId() const override;
    std::string lastError() const override { return errorText; }

private:
    // Runs the statements of `sql` and gives the rows they changed, or -1 (with errorText set)
    // when one failed. With `rows` or `values` the text must hold one statement; its rows go
    // to `rows` when given.
    int64_t run(const std::string& sql, const DBValues* values, std::vector<DBRow>* rows);
    bool openOnce(const std::string& path);
    // Prepares the statement at `next` (null for blanks and comments) and moves `next` past it.
    bool prepareNext(const char*& next, const char* end, SQLiteStmt*& statement);
    // True when only blanks, comments and semicolons lie between `next` and `end`.
    bool onlyBlanksLeft(const char* next, const char* end);
    bool bind(SQLiteStmt* statement, const DBValues& values);
    void recordError(const char* fallback);
    // Keeps the result code and the system's error number of a failure.
    void noteFailure(int code);
    // Whether the last failure came from the process having no file descriptor left.
    bool lackedDescriptors() const;
    DBValue cell(SQLiteStmt* statement, int index) const;

    SQLiteAPI* api;
    SQLiteDb* db = nullptr;
    std::string errorText;
    int lastCode = 0;
    int systemError = 0;
};

} // namespace vesk::stdlib
