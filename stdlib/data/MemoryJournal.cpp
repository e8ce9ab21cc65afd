/*
 * Records what a transaction changes and reverts it from the newest entry to the oldest. One Entry
 * shape serves all kinds of change, with the parts a kind does not need left empty. Undoing moves
 * data out of the entries, so it works once and then empties the journal.
 */
#include "stdlib/data/MemoryJournal.h"

namespace vesk::stdlib {

void MemoryJournal::rowsAdded(const std::string& key, std::vector<int64_t> ids, int64_t counterBefore) {
    if (ids.empty()) return;
    Entry entry{Entry::Kind::RowsAdded, key, std::move(ids), counterBefore, {}, {}};
    entries.push_back(std::move(entry));
}

void MemoryJournal::rowsRemoved(const std::string& key, std::vector<MemoryTable::Row> rows) {
    if (rows.empty()) return;
    Entry entry{Entry::Kind::RowsRemoved, key, {}, 0, std::move(rows), {}};
    entries.push_back(std::move(entry));
}

void MemoryJournal::tableCreated(const std::string& key) {
    entries.push_back(Entry{Entry::Kind::TableCreated, key, {}, 0, {}, {}});
}

void MemoryJournal::tableDropped(const std::string& key, MemoryTable table) {
    Entry entry{Entry::Kind::TableDropped, key, {}, 0, {}, {}};
    // Holds exactly one table, which undo takes with front().
    entry.dropped.push_back(std::move(table));
    entries.push_back(std::move(entry));
}

// Order matters when a table is dropped and another created under its name: the new one is erased
// first, then the old one returns. Oldest first, the old table would be restored and then erased.
void MemoryJournal::undo(Tables& tables) {
    // Each entry undoes onto the state the later ones left, so the table it names is there.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        auto table = tables.find(entry->key);
        switch (entry->kind) {
        case Entry::Kind::RowsAdded:
            if (table != tables.end()) table->second.takeBack(entry->ids, entry->counter);
            break;
        case Entry::Kind::RowsRemoved:
            if (table != tables.end()) table->second.putBack(entry->rows);
            break;
        case Entry::Kind::TableCreated: tables.erase(entry->key); break;
        case Entry::Kind::TableDropped: tables.insert_or_assign(entry->key, std::move(entry->dropped.front())); break;
        }
    }
    entries.clear();
}

} // namespace vesk::stdlib
