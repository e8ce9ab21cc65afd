#pragma once

#include "stdlib/data/DBValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::stdlib {

// What every database back end offers. Nothing throws for SQL or storage errors: failures show
// as -1, false or an empty result, and as the text of lastError where the back end keeps one.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Rows changed, or -1 when the statement failed.
    virtual int64_t execute(const std::string& sql) = 0;
    // The statement's rows; empty when it failed.
    virtual std::vector<DBRow> query(const std::string& sql) = 0;
    virtual std::vector<std::string> getTables() = 0;
    virtual bool beginTransaction() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual int64_t lastInsertRowId() const = 0;
    virtual std::string lastError() const = 0;
};

} // namespace vesk::stdlib
