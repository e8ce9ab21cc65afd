#pragma once

#include "stdlib/data/DatabaseConnection.h"
#include "stdlib/data/SQLiteApi.h"

namespace vesk::stdlib {

// A database file (or ":memory:") driven through the SQLite library loaded at run time.
// Made closed; every operation on a closed connection fails without touching lastError.
class SQLiteConnection final : public DatabaseConnection {
public:
    explicit SQLiteConnection(SQLiteAPI& api) : api(&api) {}
    ~SQLiteConnection() override;
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    bool open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return db != nullptr; }
    // Runs the first statement of the text; rows it yields are stepped over.
    int64_t execute(const std::string& sql) override;
    // All rows of the first statement, or none (with lastError set) when any step fails.
    std::vector<DBRow> query(const std::string& sql) override;
    // User tables by name; tables whose names merely start with "sqlite" are listed too.
    std::vector<std::string> getTables() override;
    bool beginTransaction() override { return execute("BEGIN TRANSACTION;") >= 0; }
    bool commit() override { return execute("COMMIT;") >= 0; }
    bool rollback() override { return execute("ROLLBACK;") >= 0; }
    int64_t lastInsertRowId() const override;
    std::string lastError() const override { return errorText; }

private:
    // Prepares the first statement; null (with errorText set) when that fails.
    SQLiteStmt* prepare(const std::string& sql, bool& failed);
    void recordError(const char* fallback);
    DBValue cell(SQLiteStmt* statement, int index) const;

    SQLiteAPI* api;
    SQLiteDb* db = nullptr;
    std::string errorText;
};

} // namespace vesk::stdlib
