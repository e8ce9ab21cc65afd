#pragma once

#include "stdlib/data/MemoryTable.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::stdlib {

// What an open transaction of the in-memory engine has changed, in order: the rows each
// statement added or removed, the tables created or dropped, the AUTOINCREMENT counters as
// they were. Undoing it in reverse puts back exactly the tables of the transaction's start, and
// both keeping and undoing it cost what the transaction changed, whatever the database holds.
class MemoryJournal {
public:
    using Tables = std::unordered_map<std::string, MemoryTable>;

    // Tables are named by their key in the connection's map.
    void rowsAdded(const std::string& key, std::vector<int64_t> ids, int64_t counterBefore);
    void rowsRemoved(const std::string& key, std::vector<MemoryTable::Row> rows);
    void tableCreated(const std::string& key);
    void tableDropped(const std::string& key, MemoryTable table);
    // Puts `tables` back as they were before the first change, and empties the journal.
    void undo(Tables& tables);
    void clear() { entries.clear(); }

private:
    struct Entry {
        enum class Kind { RowsAdded, RowsRemoved, TableCreated, TableDropped } kind;
        std::string key;
        std::vector<int64_t> ids;
        int64_t counter = 0;
        std::vector<MemoryTable::Row> rows;
        std::vector<MemoryTable> dropped;  // the one dropped table, when there is one
    };
    std::vector<Entry> entries;
};

} // namespace vesk::stdlib
