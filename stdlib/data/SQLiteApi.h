#pragma once

#include <cstdint>

namespace vesk::stdlib {

// The opaque handles of the SQLite C interface; only pointers to them are passed around.
struct SQLiteDb;
struct SQLiteStmt;

// The SQLite entry points, looked up by name in the shared library the first time a database
// is opened. The program never links against SQLite: without the library (or without one of
// the five entry points every statement needs) `available` stays false.
struct SQLiteAPI {
    bool available = false;
    int (*open)(const char*, SQLiteDb**) = nullptr;
    int (*close)(SQLiteDb*) = nullptr;
    int (*exec)(SQLiteDb*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
    int (*prepare_v2)(SQLiteDb*, const char*, int, SQLiteStmt**, const char**) = nullptr;
    int (*step)(SQLiteStmt*) = nullptr;
    int (*column_count)(SQLiteStmt*) = nullptr;
    const char* (*column_name)(SQLiteStmt*, int) = nullptr;
    int (*column_type)(SQLiteStmt*, int) = nullptr;
    const unsigned char* (*column_text)(SQLiteStmt*, int) = nullptr;
    int64_t (*column_int64)(SQLiteStmt*, int) = nullptr;
    double (*column_double)(SQLiteStmt*, int) = nullptr;
    int (*finalize)(SQLiteStmt*) = nullptr;
    const char* (*errmsg)(SQLiteDb*) = nullptr;
    int (*changes)(SQLiteDb*) = nullptr;
    int64_t (*last_insert_rowid)(SQLiteDb*) = nullptr;
    // Looked up when present; each use falls back when one is missing.
    int (*busy_timeout)(SQLiteDb*, int) = nullptr;
    int (*total_changes)(SQLiteDb*) = nullptr;
    int (*column_bytes)(SQLiteStmt*, int) = nullptr;
    const void* (*column_blob)(SQLiteStmt*, int) = nullptr;
    int (*bind_parameter_count)(SQLiteStmt*) = nullptr;
    int (*bind_null)(SQLiteStmt*, int) = nullptr;
    int (*bind_int64)(SQLiteStmt*, int, int64_t) = nullptr;
    int (*bind_double)(SQLiteStmt*, int, double) = nullptr;
    int (*bind_text)(SQLiteStmt*, int, const char*, int, void (*)(void*)) = nullptr;
    int (*system_errno)(SQLiteDb*) = nullptr;

    // The process-wide table, loaded on the first call (tried once, whatever the outcome).
    static SQLiteAPI& get();

    static constexpr int ROW = 100;
    static constexpr int DONE = 101;
    static constexpr int INTEGER = 1;
    static constexpr int FLOAT = 2;
    static constexpr int BLOB = 4;
    static constexpr int NULL_TYPE = 5;
    // The bind destructor that makes SQLite copy the bytes before the call returns.
    static void (*transient())(void*) { return reinterpret_cast<void (*)(void*)>(intptr_t(-1)); }
};

} // namespace vesk::stdlib
