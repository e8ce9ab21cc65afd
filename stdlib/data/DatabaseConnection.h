#pragma once

#include "stdlib/data/DBValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk::stdlib {

// Values for the `?` placeholders of one statement, in order.
using DBValues = std::vector<DBValue>;

// What every database back end offers. Nothing throws for SQL or storage errors: failures show
// as -1, false or a query without result (tryQuery), and as the text of lastError.
// A statement text holding a NUL byte fails: the byte would end the statement early.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Runs every statement of the text in order and gives the rows they changed; -1 when one
    // failed (those before it have run). With `values`, the text must be one statement whose
    // placeholders take exactly those values.
    virtual int64_t execute(const std::string& sql, const DBValues* values) = 0;
    int64_t execute(const std::string& sql) { return execute(sql, nullptr); }
    // The statement's rows; nullopt when it failed (lastError says why). A closed connection
    // runs nothing and gives no rows.
    virtual std::optional<std::vector<DBRow>> tryQuery(const std::string& sql, const DBValues* values) = 0;
    std::optional<std::vector<DBRow>> tryQuery(const std::string& sql) { return tryQuery(sql, nullptr); }
    // The statement's rows; empty when it failed.
    std::vector<DBRow> query(const std::string& sql, const DBValues* values) {
        return tryQuery(sql, values).value_or(std::vector<DBRow>{});
    }
    std::vector<DBRow> query(const std::string& sql) { return query(sql, nullptr); }
    virtual std::vector<std::string> getTables() = 0;
    virtual bool beginTransaction() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual int64_t lastInsertRowId() const = 0;
    virtual std::string lastError() const = 0;
    // Called when a file could not be opened because the process has no descriptor left; it
    // may free some (files that nothing reaches any more), and the opening is tried once more.
    void onDescriptorShortage(std::function<void()> reclaim) { reclaimDescriptors = std::move(reclaim); }

protected:
    std::function<void()> reclaimDescriptors;
};

} // namespace vesk::stdlib
