#include "stdlib/data/Database.h"
#include "stdlib/data/MemoryConnection.h"
#include "stdlib/data/SQLiteApi.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk::stdlib;

namespace {

// Every table's rows, row by row with the cells in column-name order.
std::string dump(DatabaseConnection& db) {
    std::string out;
    for (const std::string& table : db.getTables()) {
        out += table + ":";
        for (const DBRow& row : db.query("SELECT * FROM \"" + table + "\"")) {
            std::vector<std::string> cells;
            for (const auto& [name, value] : row) cells.push_back(name + "=" + std::to_string(value.type) + ":" + value.toString());
            std::sort(cells.begin(), cells.end());
            out += " {";
            for (const std::string& cell : cells) out += cell + " ";
            out += "}";
        }
        out += "\n";
    }
    return out;
}

// Each statement's result and the last row id after it, with the tables after every
// ROLLBACK and at the end.
std::string trace(DatabaseConnection& db, const std::vector<std::string>& statements) {
    std::string out;
    for (const std::string& statement : statements) {
        out += statement + " -> " + std::to_string(db.execute(statement)) + " " + std::to_string(db.lastInsertRowId()) + "\n";
        if (statement.find("ROLLBACK") != std::string::npos) out += dump(db);
    }
    return out + dump(db);
}

} // namespace

// A rollback puts back exactly what the transaction changed: rows with their row ids, UNIQUE
// keys, AUTOINCREMENT counters, tables created and dropped; the last row id stays as the
// rolled back insert left it. Each script runs on SQLite and on the engine, which must agree.
TEST(MemoryTransactions, RollbackRestoresExactlyAsSQLite) {
    if (!SQLiteAPI::get().available) GTEST_SKIP() << "libsqlite3 not installed";
    const std::vector<std::vector<std::string>> cases = {
        // Rows added, with given and new row ids.
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "INSERT INTO t (v) VALUES ('a'), ('b')", "BEGIN",
         "INSERT INTO t (v) VALUES ('c')", "INSERT INTO t VALUES (100, 'd')", "ROLLBACK", "INSERT INTO t (v) VALUES ('e')"},
        // Rows removed, some and then all, come back under their own ids.
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "INSERT INTO t VALUES (3, 'a'), (7, 'b'), (9, 'c')", "BEGIN",
         "DELETE FROM t WHERE id = 7", "INSERT INTO t (v) VALUES ('d')", "DELETE FROM t", "INSERT INTO t (v) VALUES ('e')",
         "ROLLBACK", "INSERT INTO t (v) VALUES ('f')"},
        // A table without a declared row id: the next insert shows the ids are as before.
        {"CREATE TABLE p (v)", "INSERT INTO p VALUES (1), (2), (3)", "BEGIN", "DELETE FROM p WHERE v >= 2",
         "INSERT INTO p VALUES (4)", "ROLLBACK", "INSERT INTO p VALUES (5)", "DELETE FROM p WHERE v = 5",
         "INSERT INTO p VALUES (6)"},
        // The AUTOINCREMENT counter goes back to its value at BEGIN.
        {"CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, v)", "INSERT INTO a (v) VALUES (1), (2), (3)",
         "DELETE FROM a WHERE id = 3", "BEGIN", "INSERT INTO a (v) VALUES (4), (5)", "DELETE FROM a WHERE id >= 4",
         "ROLLBACK", "INSERT INTO a (v) VALUES (6)"},
        // UNIQUE keys of removed rows are taken again, those of added rows freed.
        {"CREATE TABLE u (k TEXT UNIQUE, v)", "INSERT INTO u VALUES ('x', 1), ('y', 2)", "BEGIN",
         "DELETE FROM u WHERE k = 'x'", "INSERT INTO u VALUES ('x', 3), ('z', 4)", "ROLLBACK",
         "INSERT INTO u VALUES ('x', 5)", "INSERT INTO u VALUES ('z', 6)"},
        // Tables created and dropped, one name dropped and made again within the transaction.
        {"CREATE TABLE u (k TEXT UNIQUE, v)", "INSERT INTO u VALUES ('x', 1)", "CREATE TABLE gone (g)", "BEGIN",
         "DROP TABLE u", "CREATE TABLE u (z)", "INSERT INTO u VALUES (9)", "CREATE TABLE fresh (a)",
         "INSERT INTO fresh VALUES (1)", "DROP TABLE gone", "ROLLBACK", "INSERT INTO u VALUES ('x', 2)",
         "INSERT INTO u VALUES ('w', 3)", "INSERT INTO fresh VALUES (2)"},
        // A statement that fails inside the transaction changes nothing; the rest is undone.
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, k UNIQUE, n DEFAULT 0)", "INSERT INTO t VALUES (1, 'a', 0)", "BEGIN",
         "INSERT INTO t (k) VALUES ('b'), ('a')", "INSERT INTO t (k) VALUES ('c')", "ROLLBACK",
         "INSERT INTO t (k) VALUES ('c')"},
        // A committed transaction stays; only the next one is undone.
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "BEGIN", "INSERT INTO t (v) VALUES (1), (2)", "COMMIT",
         "BEGIN", "DELETE FROM t WHERE id = 1", "INSERT INTO t (v) VALUES (3)", "ROLLBACK TRANSACTION",
         "INSERT INTO t (v) VALUES (4)"},
        // Transaction statements in one text with others.
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "INSERT INTO t (v) VALUES (1)",
         "BEGIN; INSERT INTO t (v) VALUES (2); DELETE FROM t WHERE id = 1; ROLLBACK", "INSERT INTO t (v) VALUES (3)"},
        // An empty transaction, and statements outside any.
        {"CREATE TABLE t (v)", "BEGIN", "ROLLBACK", "ROLLBACK", "INSERT INTO t VALUES (1)", "COMMIT"},
    };
    for (const auto& statements : cases) {
        auto sqlite = Database::memory();
        MemoryConnection engine(":memory:");
        EXPECT_EQ(trace(engine, statements), trace(*sqlite, statements));
    }
}

// Closing the connection rolls back an open transaction through the same journal.
TEST(MemoryTransactions, ClosingRollsBack) {
    MemoryConnection db(":memory:");
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v)");
    db.execute("INSERT INTO t (v) VALUES (1)");
    std::string before = dump(db);
    ASSERT_TRUE(db.beginTransaction());
    db.execute("INSERT INTO t (v) VALUES (2)");
    db.execute("DROP TABLE t");
    db.execute("CREATE TABLE t (other)");
    db.close();
    EXPECT_EQ(dump(db), before);
    EXPECT_EQ(db.execute("INSERT INTO t (v) VALUES (3)"), 1);
    // The AUTOINCREMENT counter had reached 2 and went back to 1.
    EXPECT_EQ(db.lastInsertRowId(), 2);
}
