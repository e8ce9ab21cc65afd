/*
 * Runs SQL text on one SQLite handle through the looked-up function table, and turns result codes
 * into return values and an error text. execute and tryQuery both go through run, which compiles a
 * statement with prepareNext, fills its placeholders with bind, steps it to its end and reads the
 * columns with cell, then moves on to the next statement in the text. Each failed open, prepare or
 * step leaves its SQLite code and system error behind, and these decide whether the reclaim hook
 * is called before a single retry.
 */
#include "stdlib/data/SQLiteConnection.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace vesk::stdlib {

namespace {

// The result code of a file that could not be opened (the database's own or a journal).
constexpr int CANT_OPEN = 14;

} // namespace

SQLiteConnection::~SQLiteConnection() { close(); }

// SQLite owns the message and may replace it on the next call, so it is copied, and callers record
// it before they finalize or close.
void SQLiteConnection::recordError(const char* fallback) {
    const char* message = api->errmsg && db ? api->errmsg(db) : nullptr;
    errorText = message ? message : fallback;
}

// CANT_OPEN alone also covers a missing directory, which freeing descriptors would not mend. The
// system error narrows it down to the process's limit (EMFILE) or the whole system's (ENFILE).
bool SQLiteConnection::lackedDescriptors() const {
    if (lastCode != CANT_OPEN) return false;
    return systemError == EMFILE || systemError == ENFILE;
}

void SQLiteConnection::noteFailure(int code) {
    // Extended result codes keep the primary code in the low byte: 526 becomes 14, which is
    // CANT_OPEN.
    lastCode = code & 0xff;
    // Without system_errno the global errno has to do. That is why callers set it to 0 before the
    // SQLite call: an older error must not be taken for this one.
    systemError = db && api->system_errno ? api->system_errno(db) : errno;
}

bool SQLiteConnection::openOnce(const std::string& path) {
    errno = 0;
    int code = api->open(path.c_str(), &db);
    if (code == 0) {
        if (api->busy_timeout) api->busy_timeout(db, BUSY_TIMEOUT_MS);
        return true;
    }
    noteFailure(code);
    if (!db) return false;
    // SQLite usually gives a handle even when opening fails. It carries the message, so it is read
    // first, and it must still be closed.
    recordError("Failed to open database");
    api->close(db);
    db = nullptr;
    return false;
}

bool SQLiteConnection::open(const std::string& path) {
    close();
    // The path is passed as a C string, so a NUL byte would cut it short and open another file.
    if (path.find('\0') != std::string::npos) {
        errorText = "unable to open database file: the path holds a NUL byte";
        return false;
    }
    if (openOnce(path)) return true;
    if (!lackedDescriptors() || !reclaimDescriptors) return false;
    reclaimDescriptors();
    return openOnce(path);
}

void SQLiteConnection::close() {
    if (!db) return;
    api->close(db);
    db = nullptr;
}

// After a success `next` has moved forward, which is what ends the loops of the callers.
// `statement` stays null when the stretch read held only blanks or a comment. The length fits an
// int because run refuses longer text.
bool SQLiteConnection::prepareNext(const char*& next, const char* end, SQLiteStmt*& statement) {
    statement = nullptr;
    const char* tail = nullptr;
    errno = 0;
    int code = api->prepare_v2(db, next, int(end - next), &statement, &tail);
    if (code != 0) {
        noteFailure(code);
        recordError("SQL prepare error");
        return false;
    }
    // A library that reports no tail (or no progress) has read the whole text.
    next = tail && tail > next && tail <= end ? tail : end;
    return true;
}

// `next` is a copy, so the caller's position does not move. "SELECT 1; -- done" passes after its
// first statement, while a second statement does not, nor does text that fails to compile.
bool SQLiteConnection::onlyBlanksLeft(const char* next, const char* end) {
    while (next < end) {
        SQLiteStmt* statement = nullptr;
        if (!prepareNext(next, end, statement)) return false;
        if (statement) {
            api->finalize(statement);
            return false;
        }
    }
    return true;
}

bool SQLiteConnection::bind(SQLiteStmt* statement, const DBValues& values) {
    // -1 matches no number of values, so a library that cannot count placeholders is refused even
    // for an empty list.
    int wanted = api->bind_parameter_count ? api->bind_parameter_count(statement) : -1;
    if (wanted != int(values.size())) {
        errorText = wanted < 0 ? "this SQLite library cannot bind values"
                               : std::to_string(values.size()) + " values given for " + std::to_string(wanted) +
                                     " placeholders";
        return false;
    }
    for (int i = 0; i < wanted; ++i) {
        const DBValue& value = values[size_t(i)];
        // Starts as a failure, so a missing bind function or a text too long for an int length
        // ends in the error below.
        int code = 1;
        switch (value.type) {
        case DBValue::Integer:
            if (api->bind_int64) code = api->bind_int64(statement, i + 1, value.intValue);
            break;
        case DBValue::Real:
            if (api->bind_double) code = api->bind_double(statement, i + 1, value.realValue);
            break;
        case DBValue::Text:
            if (api->bind_text && value.textValue.size() <= size_t(INT_MAX))
                code = api->bind_text(statement, i + 1, value.textValue.data(), int(value.textValue.size()),
                                      SQLiteAPI::transient());
            break;
        default:
            // SQLite numbers placeholders from 1, hence i + 1.
            if (api->bind_null) code = api->bind_null(statement, i + 1);
            break;
        }
        if (code != 0) {
            recordError("cannot bind a value");
            return false;
        }
    }
    return true;
}

int64_t SQLiteConnection::run(const std::string& sql, const DBValues* values, std::vector<DBRow>* rows) {
    // SQLite stops reading at a NUL byte, so the rest of the text would be dropped without notice.
    if (sql.find('\0') != std::string::npos) {
        errorText = "the SQL text holds a NUL byte";
        return -1;
    }
    if (sql.size() > size_t(INT_MAX)) {
        errorText = "the SQL text is too long";
        return -1;
    }
    bool single = values || rows;
    const char* next = sql.data();
    const char* end = next + sql.size();
    int64_t changed = 0;
    bool ranOne = false;
    bool retried = false;
    // A file that could not be opened for want of descriptors is tried once more after the
    // reclaim hook ran; the statement that met it changed nothing.
    auto retry = [&](const char* start) {
        // One retry serves the whole text, not each statement. Rows already collected are cleared
        // below, or the second run would add them again.
        if (retried || !lackedDescriptors() || !reclaimDescriptors) return false;
        retried = true;
        reclaimDescriptors();
        next = start;
        if (rows) rows->clear();
        return true;
    };
    // A statement is compiled only after the one before it has run, so it can use a table just
    // created. When a later statement fails the result is -1, but the earlier ones are not undone
    // here.
    while (next < end) {
        const char* start = next;
        SQLiteStmt* statement = nullptr;
        if (!prepareNext(next, end, statement)) {
            if (retry(start)) continue;
            return -1;
        }
        if (!statement) continue;
        // Checked before the first step, so a text refused for holding two statements has changed
        // nothing.
        if (single && !onlyBlanksLeft(next, end)) {
            api->finalize(statement);
            errorText = values ? "values can be bound to a single statement only"
                               : "a query takes a single statement";
            return -1;
        }
        if (values && !bind(statement, *values)) {
            api->finalize(statement);
            return -1;
        }
        ranOne = true;
        int before = api->total_changes ? api->total_changes(db) : 0;
        std::vector<std::string> names;
        if (rows) {
            int columns = api->column_count ? api->column_count(statement) : 0;
            for (int i = 0; i < columns; ++i) {
                const char* name = api->column_name ? api->column_name(statement, i) : nullptr;
                names.push_back(name ? name : "col" + std::to_string(i));
            }
        }
        int result;
        errno = 0;
        while ((result = api->step(statement)) == SQLiteAPI::ROW) {
            // Rows nobody wants are still stepped through, because the statement has to reach its
            // end.
            if (!rows) continue;
            DBRow row;
            row.reserve(names.size());
            for (size_t i = 0; i < names.size(); ++i) row[names[i]] = cell(statement, int(i));
            rows->push_back(std::move(row));
        }
        if (result != SQLiteAPI::DONE && result != 0) {
            // The code and the message are taken before finalize, which is itself a call on this
            // connection.
            noteFailure(result);
            recordError("SQL step error");
            api->finalize(statement);
            if (retry(start)) continue;
            // A statement that failed part way yields nothing rather than a partial answer.
            if (rows) rows->clear();
            return -1;
        }
        api->finalize(statement);
        // Differences of the running total add up over the statements: from 10 to 12 and then to
        // 15 gives 2 + 3 = 5, and a statement that changes no row adds 0. With only `changes` to
        // ask, the result is the last count it reports.
        if (api->total_changes) changed += api->total_changes(db) - before;
        else if (api->changes) changed = api->changes(db);
    }
    if (!ranOne) {
        // Nothing but blanks or comments: no statement to run.
        errorText = "no SQL statement to run";
        return -1;
    }
    return changed;
}

int64_t SQLiteConnection::execute(const std::string& sql, const DBValues* values) {
    if (!db) return -1;
    return run(sql, values, nullptr);
}

DBValue SQLiteConnection::cell(SQLiteStmt* statement, int index) const {
    // The type is asked for first, because reading a column as text may convert the value and
    // leave its type undefined.
    int type = api->column_type ? api->column_type(statement, index) : SQLiteAPI::NULL_TYPE;
    switch (type) {
    case SQLiteAPI::INTEGER:
        return api->column_int64 ? DBValue::integer(api->column_int64(statement, index)) : DBValue();
    case SQLiteAPI::FLOAT:
        return api->column_double ? DBValue::real(api->column_double(statement, index)) : DBValue();
    case SQLiteAPI::NULL_TYPE: return DBValue();
    default: {
        // Text and blobs by their length, NUL bytes included. The pointer is fetched before
        // the length, as SQLite asks.
        const void* bytes = nullptr;
        if (type == SQLiteAPI::BLOB && api->column_blob) bytes = api->column_blob(statement, index);
        else if (api->column_text) bytes = api->column_text(statement, index);
        // SQLite gives a null pointer for a blob of length zero, which becomes an empty text and
        // not a NULL.
        if (!bytes) return DBValue::text(std::string());
        const char* text = static_cast<const char*>(bytes);
        // Without column_bytes the length ends at the first NUL byte.
        int length = api->column_bytes ? api->column_bytes(statement, index) : int(std::strlen(text));
        return DBValue::text(std::string(text, size_t(length > 0 ? length : 0)));
    }
    }
}

std::optional<std::vector<DBRow>> SQLiteConnection::tryQuery(const std::string& sql, const DBValues* values) {
    std::vector<DBRow> rows;
    // Without an open database the result is an empty list; nullopt is kept for a statement that
    // failed.
    if (!db) return rows;
    if (run(sql, values, &rows) < 0) return std::nullopt;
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
