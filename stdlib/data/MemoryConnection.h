#pragma once

#include "stdlib/data/DatabaseConnection.h"

#include <unordered_map>

namespace vesk::stdlib {

// The engine used when SQLite is not available: tables kept in memory for the life of the
// connection, and a small SQL subset. Statements: CREATE TABLE [IF NOT EXISTS], INSERT INTO
// ... VALUES (...)[, (...)], DELETE FROM ... [WHERE ...], DROP TABLE [IF EXISTS]; other
// statements change nothing and give 0. Queries: SELECT * or a list of column names FROM one
// table, with an optional WHERE of `column op literal` terms joined by AND; a query it cannot
// apply gives no rows and sets lastError. There are no transactions.
class MemoryConnection final : public DatabaseConnection {
public:
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        std::vector<DBRow> rows;
    };

    explicit MemoryConnection(std::string name) : name(std::move(name)) {}

    bool open(const std::string& path) override {
        name = path;
        opened = true;
        return true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int64_t execute(const std::string& sql) override;
    std::vector<DBRow> query(const std::string& sql) override;
    // The table names, sorted.
    std::vector<std::string> getTables() override;
    bool beginTransaction() override { return true; }
    bool commit() override { return true; }
    bool rollback() override { return true; }
    // The number of rows inserted through this connection.
    int64_t lastInsertRowId() const override { return lastRowId; }
    std::string lastError() const override { return errorText; }

private:
    int64_t createTable(const std::string& text, const std::string& upper);
    int64_t insert(const std::string& text, const std::string& upper);
    int64_t deleteFrom(const std::string& text, const std::string& upper);
    int64_t dropTable(const std::string& text, const std::string& upper);
    // Records why a statement was not carried out; returns what execute reports for it.
    int64_t refuse(const std::string& reason);

    std::string name;
    bool opened = true;
    int64_t lastRowId = 0;
    std::unordered_map<std::string, Table> tables;
    std::string errorText;
};

} // namespace vesk::stdlib
