#include "stdlib/data/Database.h"
#include "stdlib/data/SQLiteApi.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;

// These run against the system's SQLite library, which the build installs.
class SQLiteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SQLiteAPI::get().available) GTEST_SKIP() << "libsqlite3 not installed";
    }
};

TEST_F(SQLiteConnectionTest, StatementsQueriesAndValueTypes) {
    auto db = Database::memory();
    ASSERT_TRUE(db->isOpen());
    EXPECT_TRUE(db->getTables().empty());
    EXPECT_EQ(db->execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n)"), 0);
    EXPECT_EQ(db->execute("INSERT INTO t VALUES (1, 2.5, 'x', x'41004243', NULL), (2, 0.5, 'a''b', NULL, 3)"), 2);
    EXPECT_EQ(db->lastInsertRowId(), 2);
    auto rows = db->query("SELECT i, r, s, b, n, s AS i FROM t ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["i"].type, DBValue::Text);  // the later column of a repeated name wins
    EXPECT_EQ(rows[0]["r"].realValue, 2.5);
    EXPECT_EQ(rows[0]["b"].textValue, "A");  // cut at the zero byte
    EXPECT_EQ(rows[0]["n"].type, DBValue::Null);
    EXPECT_EQ(rows[1]["s"].textValue, "a'b");
    // Only the first statement runs; a statement that changes no row reports the count of the
    // last one that did, as SQLite keeps it.
    EXPECT_EQ(db->execute("CREATE TABLE u (a); CREATE TABLE v (a)"), 2);
    EXPECT_EQ(db->getTables(), (std::vector<std::string>{"t", "u"}));
}

TEST_F(SQLiteConnectionTest, FailuresLeaveNoPartialResults) {
    auto db = Database::memory();
    EXPECT_EQ(db->execute("CREATE TABL x (a)"), -1);
    std::string syntaxError = db->lastError();
    EXPECT_NE(syntaxError.find("syntax error"), std::string::npos);
    EXPECT_EQ(db->execute("CREATE TABLE n (x INTEGER)"), 0);
    EXPECT_EQ(db->lastError(), syntaxError);  // success keeps the last failure's text
    db->execute("INSERT INTO n VALUES (1), (-9223372036854775807 - 1)");
    // abs() overflows on the second row: the first row must not come back alone.
    EXPECT_TRUE(db->query("SELECT abs(x) AS a FROM n ORDER BY rowid").empty());
    EXPECT_NE(db->lastError().find("integer overflow"), std::string::npos);
    EXPECT_EQ(db->execute(""), -1);
    EXPECT_TRUE(db->query("-- only a comment").empty());
}

TEST_F(SQLiteConnectionTest, TablesNamedLikeInternalOnesAreListed) {
    auto db = Database::memory();
    db->execute("CREATE TABLE sqlitedata (a)");
    db->execute("CREATE TABLE b (a INTEGER PRIMARY KEY AUTOINCREMENT)");  // creates sqlite_sequence
    EXPECT_EQ(db->getTables(), (std::vector<std::string>{"b", "sqlitedata"}));
}

TEST_F(SQLiteConnectionTest, AnUnopenableFileGivesAClosedConnection) {
    auto db = Database::open("/nonexistent-dir/x.db");
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(db->execute("CREATE TABLE t (a)"), -1);
    EXPECT_TRUE(db->query("SELECT 1").empty());
    EXPECT_TRUE(db->getTables().empty());
    EXPECT_FALSE(db->beginTransaction());
    EXPECT_EQ(db->lastInsertRowId(), 0);
    EXPECT_NE(db->lastError().find("unable to open"), std::string::npos);
    db->close();
}

TEST_F(SQLiteConnectionTest, TransactionsAndClose) {
    auto db = Database::memory();
    db->execute("CREATE TABLE t (a)");
    EXPECT_TRUE(db->beginTransaction());
    db->execute("INSERT INTO t VALUES (1)");
    EXPECT_TRUE(db->rollback());
    EXPECT_TRUE(db->query("SELECT * FROM t").empty());
    EXPECT_FALSE(db->commit());  // no transaction is open
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(db->execute("SELECT 1"), -1);
    EXPECT_EQ(db->lastInsertRowId(), 0);
}
