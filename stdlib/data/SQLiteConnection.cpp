#include "stdlib/data/SQLiteConnection.h"

namespace vesk::stdlib {

SQLiteConnection::~SQLiteConnection() { close(); }

void SQLiteConnection::recordError(const char* fallback) {
    const char* message = api->errmsg && db ? api->errmsg(db) : nullptr;
    errorText = message ? message : fallback;
}

bool SQLiteConnection::open(const std::string& path) {
    close();
    if (api->open(path.c_str(), &db) == 0) return true;
    if (!db) return false;
    recordError("Failed to open database");
    api->close(db);
    db = nullptr;
    return false;
}

void SQLiteConnection::close() {
    if (!db) return;
    api->close(db);
    db = nullptr;
}

SQLiteStmt* SQLiteConnection::prepare(const std::string& sql, bool& failed) {
    SQLiteStmt* statement = nullptr;
    failed = api->prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != 0;
    if (failed) recordError("SQL prepare error");
    return statement;
}

int64_t SQLiteConnection::execute(const std::string& sql) {
    if (!db) return -1;
    bool failed = false;
    SQLiteStmt* statement = prepare(sql, failed);
    if (failed) return -1;
    if (!statement) {
        // Nothing but blanks or comments: no statement to run.
        errorText = "no SQL statement to run";
        return -1;
    }
    int result;
    while ((result = api->step(statement)) == SQLiteAPI::ROW) {
    }
    api->finalize(statement);
    if (result == SQLiteAPI::DONE || result == 0) return api->changes ? int64_t(api->changes(db)) : 0;
    recordError("SQL step error");
    return -1;
}

DBValue SQLiteConnection::cell(SQLiteStmt* statement, int index) const {
    int type = api->column_type ? api->column_type(statement, index) : SQLiteAPI::NULL_TYPE;
    switch (type) {
    case SQLiteAPI::INTEGER:
        return api->column_int64 ? DBValue::integer(api->column_int64(statement, index)) : DBValue();
    case SQLiteAPI::FLOAT:
        return api->column_double ? DBValue::real(api->column_double(statement, index)) : DBValue();
    case SQLiteAPI::NULL_TYPE: return DBValue();
    default: {
        // Text and blobs, up to the first zero byte.
        const unsigned char* text = api->column_text ? api->column_text(statement, index) : nullptr;
        return DBValue::text(text ? std::string(reinterpret_cast<const char*>(text)) : std::string());
    }
    }
}

std::vector<DBRow> SQLiteConnection::query(const std::string& sql) {
    std::vector<DBRow> rows;
    if (!db) return rows;
    bool failed = false;
    SQLiteStmt* statement = prepare(sql, failed);
    if (failed) return rows;
    if (!statement) {
        errorText = "no SQL statement to run";
        return rows;
    }
    int columns = api->column_count ? api->column_count(statement) : 0;
    std::vector<std::string> names(size_t(columns > 0 ? columns : 0));
    for (int i = 0; i < columns; ++i) {
        const char* name = api->column_name ? api->column_name(statement, i) : nullptr;
        names[size_t(i)] = name ? name : "col" + std::to_string(i);
    }
    int result;
    while ((result = api->step(statement)) == SQLiteAPI::ROW) {
        DBRow row;
        row.reserve(names.size());
        for (int i = 0; i < columns; ++i) row[names[size_t(i)]] = cell(statement, i);
        rows.push_back(std::move(row));
    }
    api->finalize(statement);
    if (result != SQLiteAPI::DONE && result != 0) {
        // A statement that failed part way yields nothing rather than a partial answer.
        recordError("SQL step error");
        rows.clear();
    }
    return rows;
}

std::vector<std::string> SQLiteConnection::getTables() {
    std::vector<std::string> names;
    // The internal tables are those named "sqlite_..." exactly: the underscore is escaped so
    // that LIKE does not take it as a wildcard.
    for (const DBRow& row : query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                  "'sqlite\\_%' ESCAPE '\\' ORDER BY name;")) {
        auto found = row.find("name");
        if (found != row.end()) names.push_back(found->second.textValue);
    }
    return names;
}

int64_t SQLiteConnection::lastInsertRowId() const {
    return db && api->last_insert_rowid ? api->last_insert_rowid(db) : 0;
}

} // namespace vesk::stdlib
