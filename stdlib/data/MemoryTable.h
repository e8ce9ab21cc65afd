#pragma once

#include "stdlib/data/DBValue.h"
#include "stdlib/data/SqlAffinity.h"
#include "stdlib/data/SqlRefusal.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vesk::stdlib {

class SqlCursor;

struct MemoryColumn {
    std::string name;
    SqlAffinity affinity = SqlAffinity::Blob;
    bool notNull = false;
    DBValue defaultValue;
};

// One table of the in-memory engine, as SQLite keeps it: every row has a row id and a cell
// for each declared column; a column declared INTEGER PRIMARY KEY is the row id under its
// name; rows are read in row id order.
class MemoryTable {
public:
    // A table from CREATE TABLE's definitions, read from just after the "(" through the
    // closing ")". Columns take a declared type and the constraints PRIMARY KEY [ASC | DESC]
    // [AUTOINCREMENT], NOT NULL, NULL, UNIQUE and DEFAULT with a literal; after them, the
    // table constraints PRIMARY KEY and UNIQUE over named columns.
    static MemoryTable declare(const std::string& name, SqlCursor& definitions);

    // The column of that name in any letter case. A row id name ("rowid", "oid", "_rowid_")
    // that is no column is refused, since the engine does not reach the row id that way.
    std::optional<size_t> find(const std::string& columnName) const;
    size_t column(const std::string& columnName) const;

    using Row = std::pair<int64_t, std::vector<DBValue>>;

    // Inserts one statement's tuples, each giving the columns `targets` in order: all rows or
    // none. `lastRowId` takes each row's id as it is placed, as SQLite's does, even when a
    // later row of the statement fails. With `placedIds`, the ids of the rows placed are
    // added there.
    int64_t insert(const std::vector<size_t>& targets, const std::vector<std::vector<DBValue>>& tuples,
                   int64_t& lastRowId, std::vector<int64_t>* placedIds = nullptr);
    // Removes the rows `doomed` picks (every row without it); gives how many went. With
    // `removed`, the rows removed are moved there.
    int64_t erase(const std::function<bool(const std::vector<DBValue>&)>& doomed, std::vector<Row>* removed = nullptr);
    // Undoing: removes the rows of those ids and sets the AUTOINCREMENT counter back; puts
    // removed rows back in place.
    void takeBack(const std::vector<int64_t>& ids, int64_t counter);
    void putBack(std::vector<Row>& removed);
    // The largest row id an AUTOINCREMENT table has held.
    int64_t counter() const { return largestRowId; }
    // The INTEGER PRIMARY KEY column, which holds the row id; -1 when there is none.
    int rowIdColumnIndex() const { return rowIdColumn; }

    // Whether SQLite may read a query of more than one row through the index of a UNIQUE
    // constraint, and so give its rows in that index's order rather than by row id: when the
    // index holds every column the query reads (`read`), or a condition can search it
    // (`searched` holds its first column).
    bool mayReadThroughIndex(const std::vector<size_t>& read, const std::vector<size_t>& searched) const;

    std::string name;
    std::vector<MemoryColumn> columns;
    // Read only: rows change through insert and erase, which keep the UNIQUE keys in step.
    std::map<int64_t, std::vector<DBValue>> rows;

private:
    // Orders keys as SQLite's index does (1 and 1.0 are one key).
    struct KeyLess {
        bool operator()(const std::vector<DBValue>& a, const std::vector<DBValue>& b) const;
    };
    struct Unique {
        std::vector<size_t> columns;
        // The keys of the rows, those holding a NULL left out (NULLs are all distinct).
        std::set<std::vector<DBValue>, KeyLess> keys;
        // The row's key; nullopt when it holds a NULL.
        std::optional<std::vector<DBValue>> keyOf(const std::vector<DBValue>& cells) const;
    };
    void declareColumn(SqlCursor& in);
    void declareTableConstraint(SqlCursor& in);
    // Adds the row's keys to the UNIQUE constraints' sets, or takes them out.
    void addKeys(const std::vector<DBValue>& cells);
    void removeKeys(const std::vector<DBValue>& cells);
    void addPrimaryKey(const std::vector<size_t>& keyColumns, bool integerKeyAllowed, bool autoincrement);
    // A new row's id: one more than the largest so far, counting `placed`, the rows of this
    // statement placed so far.
    int64_t newRowId(const std::map<int64_t, std::vector<DBValue>>& placed) const;

    // The INTEGER PRIMARY KEY column, which holds the row id; -1 when there is none.
    int rowIdColumn = -1;
    bool autoincrement = false;
    // With AUTOINCREMENT, the largest row id the table has ever held: ids are not used again.
    int64_t largestRowId = 0;
    std::vector<std::string> declaredTypes;
    std::vector<Unique> uniques;
    bool hasPrimaryKey = false;
};

} // namespace vesk::stdlib
