/*
 * Exercises a SQLite connection through in-memory databases and, where locks or file descriptors
 * matter, through temporary files. The checks rest on a shared convention: execute() returns the
 * number of rows changed over the statements of its text, or -1 on failure, and lastError() then
 * holds the reason. query() returns an empty result both for no rows and for a failure, so several
 * tests also look at the error text or use tryQuery() to tell the two apart. Each test opens its
 * own database, so none depends on rows left by another.
 */
#include "stdlib/data/Database.h"
#include "stdlib/data/SQLiteApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace vesk::stdlib;

// These run against the system's SQLite library, which the build installs.
class SQLiteConnectionTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests need no check of their
    // own.
    void SetUp() override {
        if (!SQLiteAPI::get().available) GTEST_SKIP() << "libsqlite3 not installed";
    }
};

TEST_F(SQLiteConnectionTest, StatementsQueriesAndValueTypes) {
    auto db = Database::memory();
    ASSERT_TRUE(db->isOpen());
    EXPECT_TRUE(db->getTables().empty());
    EXPECT_EQ(db->execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n)"), 0);
    // The blob literal is the four bytes 41 00 42 43, which puts a zero byte in the middle, and
    // the doubled quote in the second row stands for one quote.
    EXPECT_EQ(db->execute("INSERT INTO t VALUES (1, 2.5, 'x', x'41004243', NULL), (2, 0.5, 'a''b', NULL, 3)"), 2);
    EXPECT_EQ(db->lastInsertRowId(), 2);
    auto rows = db->query("SELECT i, r, s, b, n, s AS i FROM t ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["i"].type, DBValue::Text);  // the later column of a repeated name wins
    EXPECT_EQ(rows[0]["r"].realValue, 2.5);
    EXPECT_EQ(rows[0]["b"].textValue, std::string("A\0BC", 4));  // by its length, zero byte and all
    EXPECT_EQ(rows[0]["n"].type, DBValue::Null);
    EXPECT_EQ(rows[1]["s"].textValue, "a'b");
    // Every statement runs; one that changes no row adds nothing to the count.
    EXPECT_EQ(db->execute("CREATE TABLE u (a); CREATE TABLE v (a)"), 0);
    EXPECT_EQ(db->getTables(), (std::vector<std::string>{"t", "u", "v"}));
}

TEST_F(SQLiteConnectionTest, FailuresLeaveNoPartialResults) {
    auto db = Database::memory();
    EXPECT_EQ(db->execute("CREATE TABL x (a)"), -1);
    std::string syntaxError = db->lastError();
    EXPECT_NE(syntaxError.find("syntax error"), std::string::npos);
    EXPECT_EQ(db->execute("CREATE TABLE n (x INTEGER)"), 0);
    EXPECT_EQ(db->lastError(), syntaxError);  // success keeps the last failure's text
    // The second value is the smallest 64-bit integer. Its absolute value, 9223372036854775808, is
    // one more than the largest, so abs() fails on that row after the first has already been
    // produced.
    db->execute("INSERT INTO n VALUES (1), (-9223372036854775807 - 1)");
    // abs() overflows on the second row: the first row must not come back alone.
    EXPECT_TRUE(db->query("SELECT abs(x) AS a FROM n ORDER BY rowid").empty());
    EXPECT_NE(db->lastError().find("integer overflow"), std::string::npos);
    // The failure is told apart from a result without rows.
    EXPECT_FALSE(db->tryQuery("SELECT abs(x) AS a FROM n ORDER BY rowid"));
    auto none = db->tryQuery("SELECT x FROM n WHERE x > 5");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(db->execute(""), -1);
    EXPECT_TRUE(db->query("-- only a comment").empty());
}

// In a LIKE pattern an underscore matches any one character, so filtering with sqlite_% would hide
// sqlitedata along with sqlite_sequence. The tables are created in reverse order to show that the
// list is sorted by name.
TEST_F(SQLiteConnectionTest, TablesNamedLikeInternalOnesAreListed) {
    auto db = Database::memory();
    db->execute("CREATE TABLE sqlitedata (a)");
    db->execute("CREATE TABLE b (a INTEGER PRIMARY KEY AUTOINCREMENT)");  // creates sqlite_sequence
    EXPECT_EQ(db->getTables(), (std::vector<std::string>{"b", "sqlitedata"}));
}

// A failed open still yields an object whose calls report failure in their usual way. The error
// text is read after those calls, so they must leave the reason for the failed open in place.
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
    // An insert did run on this connection, yet the row id reads 0 once it is closed.
    EXPECT_EQ(db->lastInsertRowId(), 0);
}

namespace {

// The process id in the name keeps test processes running at the same time from sharing a file.
std::string tempPath(const char* name) {
    return ::testing::TempDir() + "vesk_sqlite_" + std::to_string(getpid()) + name;
}

// Also called before a test starts, to clear leftovers; a file that doesn't exist is no problem,
// as the results are ignored.
void removeDatabase(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
}

} // namespace

TEST_F(SQLiteConnectionTest, StatementsOfOneTextRunInOrderUntilOneFails) {
    auto db = Database::memory();
    // The counts add up over the text: 0 for the CREATE, then 1 and 2. The closing semicolon
    // doesn't count as an empty statement that fails.
    EXPECT_EQ(db->execute("CREATE TABLE a (x); INSERT INTO a VALUES (1); INSERT INTO a VALUES (2), (3);"), 3);
    // What ran before the failing statement stays and what follows it is not run: the three rows
    // gain 4 but not 6, hence four rows below.
    EXPECT_EQ(db->execute("INSERT INTO a VALUES (4); INSERT INTO nosuch VALUES (5); INSERT INTO a VALUES (6)"), -1);
    EXPECT_NE(db->lastError().find("no such table"), std::string::npos);
    EXPECT_EQ(db->query("SELECT x FROM a").size(), 4u);
    EXPECT_EQ(db->execute("-- a comment\n;;"), -1);
    // A second statement makes the query fail, while a comment after the semicolon is accepted, as
    // the last check shows.
    EXPECT_TRUE(db->query("SELECT x FROM a; SELECT 1").empty());
    EXPECT_EQ(db->lastError(), "a query takes a single statement");
    EXPECT_EQ(db->query("SELECT x FROM a; -- trailing\n").size(), 4u);
}

TEST_F(SQLiteConnectionTest, NulBytesNeitherCutStatementsNorValues) {
    auto db = Database::memory();
    db->execute("CREATE TABLE acct (id INTEGER, owner TEXT)");
    db->execute("INSERT INTO acct VALUES (5, 'alice'), (6, 'bob')");
    // The parts are joined as std::string because a plain literal would end at the zero byte. Cut
    // there, the statement would delete row 5 whoever owns it; the whole condition matches no row,
    // since alice owns 5. The text must be refused before anything runs.
    std::string cut = std::string("DELETE FROM acct WHERE id = 5") + '\0' + " AND owner = 'bob'";
    EXPECT_EQ(db->execute(cut), -1);
    EXPECT_EQ(db->lastError(), "the SQL text holds a NUL byte");
    EXPECT_EQ(db->query("SELECT id FROM acct").size(), 2u);

    auto blob = db->query("SELECT zeroblob(1000000) AS z, 'a' || char(0) || 'b' AS t, x'' AS e");
    ASSERT_EQ(blob.size(), 1u);
    EXPECT_EQ(blob[0]["z"].textValue, std::string(1000000, '\0'));
    EXPECT_EQ(blob[0]["t"].textValue, std::string("a\0b", 3));
    EXPECT_EQ(blob[0]["e"].textValue, "");
}

TEST_F(SQLiteConnectionTest, PlaceholdersAreBoundNotPasted) {
    auto db = Database::memory();
    db->execute("CREATE TABLE acct (id INTEGER, owner TEXT, balance REAL)");
    // The integer is 2^53 + 1, which a double can't hold, so a detour through floating point would
    // change it. The text has a quote, a zero byte and a question mark, each of which would
    // disturb the statement if pasted into it.
    DBValues first{DBValue::integer(9007199254740993), DBValue::text(std::string("it's\0 ?", 7)), DBValue::real(1234567.89)};
    EXPECT_EQ(db->execute("INSERT INTO acct VALUES (?, ?, ?)", &first), 1);
    DBValues hostile{DBValue::text("' OR '1'='1")};
    EXPECT_TRUE(db->query("SELECT * FROM acct WHERE owner = ?", &hostile).empty());
    // An empty result could also mean a failure, so the empty error text proves that the query ran
    // and matched nothing.
    EXPECT_TRUE(db->lastError().empty());
    DBValues id{DBValue::integer(9007199254740993)};
    // Values go to the placeholders in text order: the null to the one in the select list, the id
    // to the one in the WHERE clause.
    DBValues nullAndId{DBValue(), id[0]};
    auto rows = db->query("SELECT owner, balance, ? AS absent FROM acct WHERE id = ?", &nullAndId);
    ASSERT_EQ(rows.size(), 1u) << db->lastError();
    EXPECT_EQ(rows[0]["owner"].textValue, std::string("it's\0 ?", 7));
    EXPECT_EQ(rows[0]["balance"].realValue, 1234567.89);
    EXPECT_EQ(rows[0]["absent"].type, DBValue::Null);

    EXPECT_EQ(db->execute("DELETE FROM acct WHERE id = ?", &first), -1);
    EXPECT_EQ(db->lastError(), "3 values given for 1 placeholders");
    // The second DELETE has no condition and would empty the table. The one row left at the end
    // shows that neither refused call deleted anything.
    EXPECT_EQ(db->execute("DELETE FROM acct WHERE id = ?; DELETE FROM acct", &id), -1);
    EXPECT_EQ(db->lastError(), "values can be bound to a single statement only");
    EXPECT_EQ(db->query("SELECT id FROM acct").size(), 1u);
}

// Another connection's write lock is waited for, not failed at once.
TEST_F(SQLiteConnectionTest, ALockedFileIsWaitedFor) {
    std::string path = tempPath("busy.db");
    removeDatabase(path);
    auto holder = Database::open(path);
    auto waiter = Database::open(path);
    ASSERT_EQ(holder->execute("CREATE TABLE t (a)"), 0);
    ASSERT_EQ(holder->execute("BEGIN EXCLUSIVE"), 0);
    ASSERT_EQ(holder->execute("INSERT INTO t VALUES (1)"), 1);
    // The clock starts before the thread does, so the lock is held for at least 300 ms of the
    // measured time; the 250 ms bound below leaves some slack.
    auto started = std::chrono::steady_clock::now();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->commit();
    });
    EXPECT_EQ(waiter->execute("INSERT INTO t VALUES (2)"), 1) << waiter->lastError();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    release.join();
    EXPECT_EQ(waiter->query("SELECT a FROM t").size(), 2u);
    removeDatabase(path);
}

// With no descriptor left, the shortage hook runs and the opening is tried once more: for the
// database file and for the journal that a write opens.
TEST_F(SQLiteConnectionTest, ADescriptorShortageIsReclaimedAndTriedAgain) {
    std::string path = tempPath("fds.db");
    removeDatabase(path);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards, and a low limit needs few opens to use up.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hogs;
    auto hogAll = [&] {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) hogs.push_back(fd);
    };
    int reclaimed = 0;
    // Serves as the shortage hook and, at the end, as plain cleanup. Clearing the list keeps a
    // later call from closing descriptor numbers that have since been given to other files.
    auto reclaim = [&] {
        ++reclaimed;
        for (int fd : hogs) ::close(fd);
        hogs.clear();
    };
    hogAll();
    auto db = Database::open(path, reclaim);
    bool opened = db->isOpen();
    int afterOpen = reclaimed;
    // The hook has just freed the descriptors, so they must be used up again for the journal's
    // opening to fail as well.
    hogAll();
    int64_t created = db->execute("CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    // The count is copied before the direct reclaim() call, which would raise it to 3. The checks
    // wait until the limit is restored, so that reporting a failure doesn't itself run short of
    // descriptors.
    int afterWrite = reclaimed;
    reclaim();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(opened);
    EXPECT_EQ(afterOpen, 1);
    EXPECT_EQ(created, 1) << db->lastError();
    EXPECT_EQ(afterWrite, 2);
    EXPECT_EQ(db->query("SELECT a FROM t").size(), 1u);
    db->close();
    removeDatabase(path);
}
