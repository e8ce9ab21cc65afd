/*
 * Checks the in-memory SQL engine, from single literals up to transactions. Statements go through
 * execute, which gives a count of changed rows or -1, or through query and tryQuery, which give
 * rows; lastError then holds the reason for a failure. The common thread is that the engine agrees
 * with SQLite or refuses, and that a refused statement leaves the tables alone. The tests
 * therefore read the tables back after a failure instead of trusting the return value. Each test
 * opens its own connections, so no tables are shared between tests.
 */
#include "stdlib/data/MemoryConnection.h"
#include "stdlib/data/SqlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace vesk::stdlib;

namespace {

// Writes each key as type:text, where the type is 0 for null, 1 for integer, 2 for real and 3 for
// text. A column that is absent from the row shows as "-", so it cannot be mistaken for a NULL,
// which shows as "0:null".
std::string show(const DBRow& row, const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        auto found = row.find(key);
        out += key + "=" + (found == row.end() ? "-" : std::to_string(found->second.type) + ":" + found->second.toString()) + " ";
    }
    return out;
}

} // namespace

TEST(DBValue, TextForms) {
    EXPECT_EQ(DBValue().toString(), "null");
    // The smallest integer has no positive counterpart, so printing it by negating first would
    // overflow.
    EXPECT_EQ(DBValue::integer(LLONG_MIN).toString(), "-9223372036854775808");
    EXPECT_EQ(DBValue::real(2.0).toString(), "2.000000");
    EXPECT_EQ(DBValue::real(1.23456789).toString(), "1.234568");
    EXPECT_EQ(DBValue::text("").toString(), "");
    DBValue odd;
    // A type outside the known ones gives an empty text, not "null".
    odd.type = 9;
    EXPECT_EQ(odd.toString(), "");
}

// Literals read as SQLite reads them; anything that is not a literal (a word, a number with
// more after it, an expression) is no value at all rather than a text.
TEST(MemoryConnection, ValuesAreSplitAtTopLevelAndReadAsLiterals) {
    // Decimal integers that do not fit 64 bits become reals: 9223372036854775808 is a real, while
    // the same digits with a minus still fit. Hexadecimal fills the 64 bits as a pattern, so
    // sixteen F digits read as -1. Leading zeros do not count towards that width, which is why the
    // last literal, with seventeen digits, is just 1.
    auto values = SqlText::parseValues("'42', 42, 4.2, NULL, null, 'NULL', '', 'a, b', 'it''s', \"say \"\"hi\"\"\", "
                                       "'x\"y', 1e5, 1.5e3, -7, +7, .5, 5., 9223372036854775807, 9223372036854775808, "
                                       "-9223372036854775808, -9223372036854775809, 0x10, -0x10, 0XfF, "
                                       "0xFFFFFFFFFFFFFFFF, 0x00000000000000001");
    ASSERT_TRUE(values);
    std::vector<std::string> shown;
    // The type goes into the text because '42' and 42 would otherwise look the same.
    for (const DBValue& v : *values) shown.push_back(std::to_string(v.type) + ":" + v.toString());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "3:42", "1:42", "2:4.200000", "0:null", "0:null", "3:NULL", "3:", "3:a, b", "3:it's",
                         "3:say \"hi\"", "3:x\"y", "2:100000.000000", "2:1500.000000", "1:-7", "1:7", "2:0.500000",
                         "2:5.000000", "1:9223372036854775807", "2:9223372036854775808.000000", "1:-9223372036854775808",
                         "2:-9223372036854775808.000000", "1:16", "1:-16", "1:255", "1:-1", "1:1"}));
    // One bad item refuses the whole list, so "1,2," gives nothing rather than two values.
    // 0x10000000000000000 needs 65 bits and, unlike a large decimal, does not fall back to a real.
    for (const char* refused : {"2.5kg", "12abc", ".", "1e", "1e+", "0x", "0x1g", "0x10000000000000000", "abc", "--1",
                                "'unclosed", "'a' 'b'", "1 + 2", "1,2,", "", "(1)"})
        EXPECT_FALSE(SqlText::parseValues(refused)) << refused;
}

TEST(MemoryConnection, StatementsChangeTables) {
    MemoryConnection db(":memory:");
    EXPECT_EQ(db.execute("create table t (id INTEGER PRIMARY KEY, price DECIMAL(10, 2), name TEXT, PRIMARY KEY (id))"), -1);
    EXPECT_EQ(db.lastError(), "table \"t\" has more than one primary key");
    // This succeeds without IF NOT EXISTS only because the refused statement before it created
    // nothing. The comma inside DECIMAL(10, 2) belongs to the type and must not start another
    // column.
    EXPECT_EQ(db.execute("create table t (id INTEGER PRIMARY KEY, price DECIMAL(10, 2), name TEXT)"), 0);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (1, 2.5, 'x'), (2, 3, 'y, z')"), 2);
    // Empty statements between semicolons are skipped. The row gives no id, and as id is the
    // INTEGER PRIMARY KEY it gets the next number after 2.
    EXPECT_EQ(db.execute(";;  insert into t (name) values ('w');  "), 1);
    EXPECT_EQ(db.lastInsertRowId(), 3);
    auto rows = db.query("SELECT * FROM t");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(show(rows[0], {"id", "price", "name"}), "id=1:1 price=2:2.500000 name=3:x ");
    // The declared type does not convert the value: 3 stays an integer in the DECIMAL column.
    EXPECT_EQ(show(rows[1], {"id", "price", "name"}), "id=1:2 price=1:3 name=3:y, z ");
    EXPECT_EQ(show(rows[2], {"id", "price", "name"}), "id=1:3 price=0:null name=3:w ");

    // Values beyond the declared columns are refused, as SQLite refuses them.
    EXPECT_EQ(db.execute("CREATE TABLE u (a)"), 0);
    EXPECT_EQ(db.execute("INSERT INTO u VALUES (1, 'x')"), -1);
    EXPECT_EQ(db.lastError(), "table u has 1 columns but 2 values were supplied");
    EXPECT_EQ(db.execute("INSERT INTO u VALUES (1)"), 1);
    // A malformed statement changes nothing, not even by creating its table.
    EXPECT_EQ(db.execute("INSERT INTO v VALUES 1, 2"), -1);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (1), oops"), -1);
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"t", "u"}));
    EXPECT_EQ(db.query("SELECT * FROM t").size(), 3u);

    EXPECT_EQ(db.execute("CREATE TABLE IF NOT EXISTS t (a)"), 0);
    EXPECT_EQ(db.query("SELECT * FROM t").size(), 3u);
    EXPECT_EQ(db.execute("create table if not exists w (a)"), 0);
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"t", "u", "w"}));
    EXPECT_EQ(db.execute("DELETE FROM t WHERE id >= 2"), 2);
    // A condition that cannot be evaluated has to fail the statement. Were it ignored, the DELETE
    // would take the last row as well, and the next line checks that the row is still there.
    EXPECT_EQ(db.execute("DELETE FROM t WHERE name LIKE 'x%'"), -1);
    EXPECT_EQ(db.query("SELECT * FROM t").size(), 1u);
    EXPECT_EQ(db.execute("DELETE FROM t"), 1);
    // The count covers changed rows, so dropping a table gives 0 whether or not it existed.
    EXPECT_EQ(db.execute("DROP TABLE IF EXISTS u"), 0);
    EXPECT_EQ(db.execute("DROP TABLE IF EXISTS u"), 0);
    EXPECT_EQ(db.execute("DROP TABLE w"), 0);
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"t"}));
    EXPECT_EQ(db.execute("UPDATE t SET a = 1"), -1);
    EXPECT_EQ(db.lastError(), "the in-memory database engine does not support the statement \"UPDATE t SET a = 1\"");
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.beginTransaction() && db.commit());
    EXPECT_FALSE(db.rollback()); // no transaction is open
}

TEST(MemoryConnection, QueriesApplyWhereOrRefuse) {
    MemoryConnection db("x");
    db.execute("CREATE TABLE t (a, b)");
    db.execute("INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, NULL), (2.5, 'it''s')");
    // query() gives an empty list on failure too, so a count of 0 could hide a refusal. The cases
    // counted here expect at least one row, and refusals are tested through tryQuery.
    auto count = [&](const std::string& sql) { return db.query(sql).size(); };
    EXPECT_EQ(count("SELECT * FROM t WHERE a = 2"), 1u);
    // Three rows have a >= 2. The one with 'y' fails the second test, and the one with NULL fails
    // it as well although NULL is not 'y', which leaves 2.5.
    EXPECT_EQ(count("select a, b from t where a >= 2 and b != 'y'"), 1u);  // NULL never compares
    EXPECT_EQ(count("SELECT a FROM t WHERE a <> 1"), 3u);
    EXPECT_EQ(count("SELECT a FROM t WHERE b = \"it's\""), 1u);
    // The three texts pass and the NULL does not, as it has no place in the order of a comparison.
    EXPECT_EQ(count("SELECT a FROM t WHERE b > 5"), 3u);  // every text orders after every number
    EXPECT_EQ(count("SELECT a FROM t WHERE a < 2.5;"), 2u);
    EXPECT_EQ(count("SELECT * FROM T WHERE A = 2"), 1u);  // names in any letter case
    EXPECT_FALSE(db.tryQuery("SELECT nosuch FROM t"));
    EXPECT_EQ(db.lastError(), "no such column: nosuch");
    // A column that was not selected is absent from the row, not present as NULL.
    EXPECT_EQ(show(db.query("SELECT b FROM t WHERE a = 1")[0], {"a", "b"}), "a=- b=3:x ");
    for (const char* refused : {"SELECT * FROM t ORDER BY a DESC LIMIT 1", "SELECT COUNT(*) FROM t", "SELECT *, a FROM t",
                                "SELECT * FROM t WHERE a = b", "SELECT * FROM t WHERE a LIKE 1", "SELECT * FROM t x",
                                "SELECT 1", "SELECT * FROM t WHERE a = 1 OR a = 2", "SELECT * FROM t WHERE nosuch = 1"}) {
        EXPECT_FALSE(db.tryQuery(refused)) << refused;
        EXPECT_FALSE(db.lastError().empty()) << refused;
    }
    // Any other statement runs as by execute and gives no rows.
    auto none = db.tryQuery("DELETE FROM t WHERE a >= 2.5");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(count("SELECT * FROM t"), 2u);
    // A word that merely contains FROM is not the keyword.
    db.execute("CREATE TABLE f (fromage)");
    db.execute("INSERT INTO f VALUES ('brie')");
    EXPECT_EQ(show(db.query("SELECT fromage FROM f")[0], {"fromage"}), "fromage=3:brie ");
}

TEST(MemoryConnection, HostileTextNeverCrashes) {
    MemoryConnection db("x");
    db.execute("CREATE TABLE t (a)");
    // Work that recursed once per parenthesis would run out of stack at this depth.
    std::string deep = "INSERT INTO t VALUES (" + std::string(100000, '(') + ")";
    EXPECT_EQ(db.execute(deep), -1);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES ('unclosed)"), -1);
    EXPECT_TRUE(db.query("SELECT * FROM t WHERE a = '").empty());
    EXPECT_EQ(db.execute("CREATE TABLE"), -1);
    EXPECT_EQ(db.execute("DELETE FROM"), -1);
    EXPECT_EQ(db.execute("DROP TABLE"), -1);
    // The same depth for empty statements, before and after a real one. The result is 0 because
    // every insert above was refused and the table has no rows to delete.
    EXPECT_EQ(db.execute(std::string(50000, ';') + "DELETE FROM t" + std::string(50000, ';')), 0);
    EXPECT_TRUE(db.query("SELECT * FROM t").empty());
}

// What the engine cannot carry out fails, and changes nothing; it never reports success.
TEST(MemoryConnection, StatementsItCannotCarryOutFail) {
    MemoryConnection db("x");
    ASSERT_EQ(db.execute("CREATE TABLE acct (id, owner)"), 0);
    ASSERT_EQ(db.execute("INSERT INTO acct VALUES (1, 'alice'), (2, 'bob')"), 2);
    struct Case {
        const char* sql;
        const char* error;
    };
    // Each statement names a reason of its own, and none may touch the two rows or the list of
    // tables, which are checked after the loop.
    const Case cases[] = {
        {"CREATE TABLE acct (x)", "table acct already exists"},
        {"INSERT INTO acc VALUES (3, 'eve')", "no such table: acc"},
        {"UPDATE acct SET owner = 'eve'",
         "the in-memory database engine does not support the statement \"UPDATE acct SET owner = 'eve'\""},
        {"DELETE FROM acct WHERE owner LIKE 'a%'",
         "the in-memory database engine does not support the condition \"owner LIKE 'a%'\""},
        {"DROP TABLE acc", "no such table: acc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db.execute(c.sql), -1) << c.sql;
        EXPECT_EQ(db.lastError(), c.error) << c.sql;
    }
    // A NUL inside the text, which a C string would have ended early.
    std::string cut = std::string("DELETE FROM acct WHERE id = 1") + '\0' + " AND owner = 'bob'";
    EXPECT_EQ(db.execute(cut), -1);
    EXPECT_EQ(db.lastError(), "the SQL text holds a NUL byte");
    EXPECT_TRUE(db.query(std::string("SELECT * FROM acct") + '\0').empty());
    EXPECT_EQ(db.query("SELECT * FROM acct").size(), 2u);
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"acct"}));
    EXPECT_EQ(db.execute("CREATE TABLE IF NOT EXISTS acct (x)"), 0);
    EXPECT_EQ(db.query("SELECT owner FROM acct WHERE id = 2").size(), 1u);
}

TEST(MemoryConnection, StatementsOfOneTextRunInOrderUntilOneFails) {
    MemoryConnection db("x");
    EXPECT_EQ(db.execute("CREATE TABLE a (x); CREATE TABLE b (y);"), 0);
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"a", "b"}));
    // The result adds up the statements: 1 + 2 + 1 = 4. The empty statement adds nothing, and the
    // semicolon inside quotes does not end the last one.
    EXPECT_EQ(db.execute("INSERT INTO a VALUES (1); INSERT INTO a VALUES (2), (3);;INSERT INTO b VALUES (';')"), 4);
    EXPECT_EQ(db.query("SELECT y FROM b")[0].at("y").textValue, ";");
    // Statements before the failing one keep their effect, and those after it never run. Table a
    // therefore goes from three rows to four: 4 is stored and 6 is not.
    EXPECT_EQ(db.execute("INSERT INTO a VALUES (4); INSERT INTO nosuch VALUES (5); INSERT INTO a VALUES (6)"), -1);
    EXPECT_EQ(db.query("SELECT x FROM a").size(), 4u);
    // A statement that cannot even be read stops the text where it stands, as in SQLite.
    EXPECT_EQ(db.execute("INSERT INTO a VALUES (7); INSERT INTO a VALUES ('unclosed); INSERT INTO a VALUES (8)"), -1);
    EXPECT_EQ(db.lastError(), "unrecognized token: \"'unclosed); INSERT INTO a VALUES (8)\"");
    EXPECT_EQ(db.query("SELECT x FROM a").size(), 5u);
    EXPECT_TRUE(db.query("SELECT x FROM a; SELECT y FROM b").empty());
    EXPECT_EQ(db.lastError(), "a query takes a single statement");
}

TEST(MemoryConnection, PlaceholdersTakeValuesAsLiterals) {
    MemoryConnection db("x");
    db.execute("CREATE TABLE acct (id, owner, balance)");
    // The text holds a quote, a semicolon and a question mark, each of which would mean something
    // if it were pasted into the statement as it stands.
    DBValues first{DBValue::integer(1), DBValue::text("it's; \"x\" ?"), DBValue::real(1234567.89)};
    EXPECT_EQ(db.execute("INSERT INTO acct VALUES (?, ?, ?)", &first), 1);
    DBValues second{DBValue::integer(2), DBValue(), DBValue::real(1e300)};
    EXPECT_EQ(db.execute("INSERT INTO acct (id, owner, balance) VALUES (?, ?, ?)", &second), 1);
    DBValues third{DBValue::integer(3), DBValue::text(std::string("a\0b", 3)), DBValue::real(-0.1)};
    EXPECT_EQ(db.execute("INSERT INTO acct VALUES (?, '?', ?)", &third), -1);  // the quoted ? is text
    // Two values match the two unquoted placeholders. 2.0 has to arrive as a real, not shrink to
    // the integer 2, which the type check below confirms.
    DBValues fourth{DBValue::integer(4), DBValue::real(2.0)};
    EXPECT_EQ(db.execute("INSERT INTO acct VALUES (?, '?', ?)", &fourth), 1);

    auto rows = db.query("SELECT * FROM acct");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("owner").textValue, "it's; \"x\" ?");
    EXPECT_EQ(rows[0].at("balance").type, DBValue::Real);
    EXPECT_EQ(rows[0].at("balance").realValue, 1234567.89);
    EXPECT_EQ(rows[1].at("owner").type, DBValue::Null);
    EXPECT_EQ(rows[1].at("balance").realValue, 1e300);
    EXPECT_EQ(rows[2].at("owner").textValue, "?");
    EXPECT_EQ(rows[2].at("balance").type, DBValue::Real);

    // Pasted in, this text would turn the condition into one that is always true. As a value it is
    // one whole text, and no owner equals it.
    DBValues hostile{DBValue::text("' OR '1'='1")};
    EXPECT_TRUE(db.query("SELECT id FROM acct WHERE owner = ?", &hostile).empty());
    // A question mark that comes from a value is not itself replaced; it matches the owner stored
    // as "?".
    DBValues name{DBValue::text("?")};
    EXPECT_EQ(db.query("SELECT id FROM acct WHERE owner = ?", &name).size(), 1u);

    DBValues none;
    DBValues two{DBValue::integer(1), DBValue::integer(2)};
    DBValues endless{DBValue::real(std::numeric_limits<double>::infinity())};
    EXPECT_TRUE(db.query("SELECT id FROM acct WHERE id = ?", &none).empty());
    EXPECT_EQ(db.lastError(), "0 values given for 1 placeholders");
    EXPECT_EQ(db.execute("DELETE FROM acct WHERE id = ?", &two), -1);
    EXPECT_EQ(db.lastError(), "2 values given for 1 placeholders");
    // Were both statements run, the second would empty the table. The count of three rows below
    // shows that neither was carried out.
    EXPECT_EQ(db.execute("DELETE FROM acct WHERE id = ?; DELETE FROM acct", &name), -1);
    EXPECT_EQ(db.execute("INSERT INTO acct VALUES (?)", &endless), -1);
    EXPECT_EQ(db.query("SELECT * FROM acct").size(), 3u);
    // The smallest double, and a real that SQLite would read otherwise from its shortest digits.
    DBValues tiny{DBValue::integer(7), DBValue::real(std::numeric_limits<double>::denorm_min())};
    EXPECT_EQ(db.execute("INSERT INTO acct (id, balance) VALUES (?, ?)", &tiny), 1);
    DBValue stored = db.query("SELECT balance FROM acct WHERE id = 7")[0].at("balance");
    EXPECT_EQ(stored.type, DBValue::Real);
    EXPECT_EQ(stored.realValue, std::numeric_limits<double>::denorm_min());
    DBValues close{DBValue::integer(8), DBValue::real(98445376836092.195)};
    EXPECT_EQ(db.execute("INSERT INTO acct (id, balance) VALUES (?, ?)", &close), 1);
    EXPECT_EQ(db.query("SELECT balance FROM acct WHERE id = 8")[0].at("balance").realValue, 98445376836092.195);
    // The value is converted once when stored and again in the condition; both must give the same
    // double or the row is not found.
    DBValues same{DBValue::real(98445376836092.195)};
    EXPECT_EQ(db.query("SELECT id FROM acct WHERE balance = ?", &same).size(), 1u);
    EXPECT_EQ(db.execute("DELETE FROM acct WHERE id >= 7"), 2);
    // Without values a ? is left as written.
    EXPECT_EQ(db.execute("INSERT INTO acct (id) VALUES ('?')"), 1);
}

// Numbered and named placeholders take their values as SQLite gives them (the stored rows
// below are what SQLite stores for the same statements); a placeholder SQLite refuses is
// refused with its text in lastError, and its digits are never stored.
TEST(MemoryConnection, NumberedAndNamedPlaceholdersBindAsInSQLite) {
    // A number picks a value by position, counted from 1. A plain ? takes the one after the
    // highest used so far, so "?3, ?" needs four values. A name gets the next position when it
    // first appears and shares it when repeated, but its sign is part of it: $v and :v are two
    // placeholders. "?, ?3" needs three values although the second is never used.
    struct Case {
        const char* sql;
        DBValues values;
        const char* stored; // the row as "a=... b=...", or nullptr when refused
        const char* error;  // a part of lastError when refused
    } cases[] = {
        {"INSERT INTO t (a, b) VALUES (?1, ?2)", {DBValue::text("x"), DBValue::integer(42)}, "a=3:x b=1:42 ", ""},
        {"INSERT INTO t (a, b) VALUES (?1, ?1)", {DBValue::text("y")}, "a=3:y b=3:y ", ""},
        {"INSERT INTO t (a, b) VALUES (?2, ?1)", {DBValue::text("p"), DBValue::text("q")}, "a=3:q b=3:p ", ""},
        {"INSERT INTO t (a, b) VALUES (:a, @b)", {DBValue::text("n1"), DBValue::text("n2")}, "a=3:n1 b=3:n2 ", ""},
        {"INSERT INTO t (a, b) VALUES ($v, :v)", {DBValue::integer(1), DBValue::integer(2)}, "a=1:1 b=1:2 ", ""},
        {"INSERT INTO t (a, b) VALUES (:a, :a)", {DBValue::text("z")}, "a=3:z b=3:z ", ""},
        {"INSERT INTO t (a, b) VALUES (?, ?3)", {DBValue::integer(1), DBValue::integer(2), DBValue::integer(3)},
         "a=1:1 b=1:3 ", ""},
        {"INSERT INTO t (a, b) VALUES (?3, ?)",
         {DBValue::integer(1), DBValue::integer(2), DBValue::integer(3), DBValue::integer(4)}, "a=1:3 b=1:4 ", ""},
        {"INSERT INTO t (a, b) VALUES (?32766, 1)", DBValues(32766, DBValue::integer(5)), "a=1:5 b=1:1 ", ""},
        {"INSERT INTO t (a, b) VALUES ('?1', ':x')", {}, "a=3:?1 b=3::x ", ""},
        {"INSERT INTO t (a, b) VALUES (?1, ?2)", {DBValue::text("x")}, nullptr, "1 values given for 2 placeholders"},
        {"INSERT INTO t (a, b) VALUES (?0, 1)", {DBValue::integer(1)}, nullptr, "?0"},
        {"INSERT INTO t (a, b) VALUES (?32767, 1)", {DBValue::integer(1)}, nullptr, "?32767"},
        {"INSERT INTO t (a, b) VALUES (?99999999999999999999, 1)", {DBValue::integer(1)}, nullptr,
         "?99999999999999999999"},
        {"INSERT INTO t (a, b) VALUES (:, 1)", {DBValue::integer(1)}, nullptr, "placeholder :"},
    };
    for (const Case& c : cases) {
        // A new connection for each case, so that the table holds only what this statement stored.
        MemoryConnection db(":memory:");
        db.execute("CREATE TABLE t (a, b)");
        int64_t result = db.execute(c.sql, &c.values);
        auto rows = db.query("SELECT * FROM t");
        // A refusal must do three things: give -1, name the cause in lastError and store no row.
        if (!c.stored) {
            EXPECT_EQ(result, -1) << c.sql;
            EXPECT_NE(db.lastError().find(c.error), std::string::npos) << c.sql << ": " << db.lastError();
            EXPECT_TRUE(rows.empty()) << c.sql;
            continue;
        }
        EXPECT_EQ(result, 1) << c.sql << ": " << db.lastError();
        ASSERT_EQ(rows.size(), 1u) << c.sql;
        EXPECT_EQ(show(rows[0], {"a", "b"}), c.stored) << c.sql;
    }
    // A "$" inside a name is part of it, not a placeholder.
    MemoryConnection db(":memory:");
    // If "$b" were taken as a placeholder, the INSERT below would have two of them for its one
    // value and fail.
    db.execute("CREATE TABLE t (a$b, c)");
    DBValues one{DBValue::integer(9)};
    EXPECT_EQ(db.execute("INSERT INTO t (a$b, c) VALUES (?, 0)", &one), 1) << db.lastError();
    EXPECT_EQ(show(db.query("SELECT * FROM t").at(0), {"a$b", "c"}), "a$b=1:9 c=1:0 ");
}

// A rollback puts back every table as it was when the transaction began; a commit keeps the
// changes. As in SQLite, transactions do not nest, a commit or rollback needs an open one,
// and closing the connection rolls an open one back.
TEST(MemoryConnection, RollbackRestoresTheTables) {
    MemoryConnection db(":memory:");
    db.execute("CREATE TABLE t (a)");
    db.execute("CREATE TABLE gone (x)");
    db.execute("INSERT INTO t VALUES (1), (2), (3)");
    auto count = [&](const char* table) { return db.query(std::string("SELECT * FROM ") + table).size(); };

    ASSERT_TRUE(db.beginTransaction());
    // The failed second start must leave the first transaction open, since the rollback below
    // still has to undo its changes.
    EXPECT_FALSE(db.beginTransaction());
    EXPECT_EQ(db.lastError(), "cannot start a transaction within a transaction");
    EXPECT_EQ(db.execute("DELETE FROM t WHERE a <= 2"), 2);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (9)"), 1);
    EXPECT_EQ(db.execute("DROP TABLE gone"), 0);
    EXPECT_EQ(db.execute("CREATE TABLE fresh (y)"), 0);
    EXPECT_TRUE(db.rollback());
    // Rollback covers the set of tables as well as their rows: the dropped one is back and the new
    // one has gone.
    EXPECT_EQ(db.getTables(), (std::vector<std::string>{"gone", "t"}));
    auto rows = db.query("SELECT a FROM t");
    ASSERT_EQ(rows.size(), 3u);
    // The rows return in their first order, with 1 and 2 restored and 9 removed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[size_t(i)].at("a").intValue, i + 1);
    // Rollback has ended the transaction, so there is none left for a second rollback or a commit.
    EXPECT_FALSE(db.rollback());
    EXPECT_EQ(db.lastError(), "cannot rollback - no transaction is active");
    EXPECT_FALSE(db.commit());
    EXPECT_EQ(db.lastError(), "cannot commit - no transaction is active");

    ASSERT_TRUE(db.beginTransaction());
    EXPECT_EQ(db.execute("DELETE FROM t"), 3);
    EXPECT_TRUE(db.commit());
    EXPECT_EQ(count("t"), 0u);

    // The same through SQL statements.
    EXPECT_EQ(db.execute("BEGIN TRANSACTION"), 0);
    EXPECT_EQ(db.execute("INSERT INTO t VALUES (4)"), 1);
    EXPECT_EQ(db.execute("ROLLBACK"), 0);
    EXPECT_EQ(count("t"), 0u);
    // BEGIN and END add nothing to the count, so the result is the single inserted row. END
    // commits, which is why the COMMIT after the count fails.
    EXPECT_EQ(db.execute("begin immediate; insert into t values (5); end"), 1);
    EXPECT_EQ(count("t"), 1u);
    EXPECT_EQ(db.execute("COMMIT"), -1);

    ASSERT_TRUE(db.beginTransaction());
    db.execute("DELETE FROM t");
    // Closing undoes the open DELETE but keeps the tables, so the query on the next line still
    // finds the row with 5.
    db.close();
    EXPECT_EQ(count("t"), 1u);
    EXPECT_FALSE(db.rollback());
}

// Transaction statements of one, two and three words start a transaction as SQLite's do; a
// fourth word (SQLite takes it as a transaction name) is refused rather than ignored.
TEST(MemoryConnection, TransactionStatementsOfUpToThreeWords) {
    struct Case {
        const char* begin;
        bool starts;
    } cases[] = {
        {"BEGIN", true},
        {"BEGIN TRANSACTION", true},
        {"BEGIN IMMEDIATE", true},
        {"BEGIN IMMEDIATE TRANSACTION", true},
        {"BEGIN DEFERRED TRANSACTION", true},
        {"BEGIN EXCLUSIVE TRANSACTION", true},
        {"begin  exclusive\ttransaction;", true},
        {"BEGIN IMMEDIATE TRANSACTION t1", false},
        {"BEGIN TRANSACTION TRANSACTION", false},
        {"BEGIN IMMEDIATE DEFERRED TRANSACTION", false},
        {"BEGIN WORK", false},
    };
    // The insert is made either way, and ROLLBACK tells the cases apart. After a real start it
    // succeeds and removes the row; after a refused BEGIN it fails with -1 and the row stays.
    for (const Case& c : cases) {
        MemoryConnection db(":memory:");
        db.execute("CREATE TABLE t (a)");
        EXPECT_EQ(db.execute(c.begin), c.starts ? 0 : -1) << c.begin;
        EXPECT_EQ(db.execute("INSERT INTO t VALUES (1)"), 1);
        EXPECT_EQ(db.execute("ROLLBACK TRANSACTION"), c.starts ? 0 : -1) << c.begin;
        EXPECT_EQ(db.query("SELECT a FROM t").size(), c.starts ? 0u : 1u) << c.begin;
    }
    MemoryConnection db(":memory:");
    EXPECT_EQ(db.execute("BEGIN DEFERRED TRANSACTION; COMMIT TRANSACTION"), 0);
    EXPECT_EQ(db.execute("BEGIN EXCLUSIVE TRANSACTION; END TRANSACTION"), 0);
    // The BEGIN itself succeeds here; the extra word after END TRANSACTION gives the -1.
    EXPECT_EQ(db.execute("BEGIN; END TRANSACTION t1"), -1);
}

// What the engine cannot answer as SQLite would is told once per connection on standard error;
// an error that SQLite gives as well is not.
TEST(MemoryConnection, TellsOnceWhatItDoesNotSupport) {
    // Capturing starts before the connections exist, so no warning can escape the exact comparison
    // below.
    testing::internal::CaptureStderr();
    MemoryConnection first("a"), second("b");
    first.execute("CREATE TABLE t (a)");
    EXPECT_EQ(first.execute("INSERT INTO missing VALUES (1)"), -1);
    // This is the first unsupported statement on its connection, so it is the one that is told.
    // The UPDATE after it fails with its own lastError but prints nothing.
    EXPECT_FALSE(first.tryQuery("SELECT * FROM t ORDER BY a"));
    EXPECT_EQ(first.execute("UPDATE t SET a = 1"), -1);
    EXPECT_EQ(first.lastError(), "the in-memory database engine does not support the statement \"UPDATE t SET a = 1\"");
    // The second connection gives its own warning although the first has already given one, so the
    // memory of having told is not shared.
    EXPECT_EQ(second.execute("CREATE TABLE t (a CHECK (a > 0))"), -1);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "warning: the in-memory database engine does not support \"ORDER BY a\" in SELECT (SQLite is not "
                    "available; such statements fail)\n"
                    "warning: the in-memory database engine does not support \"CHECK\" in a column definition (SQLite "
                    "is not available; such statements fail)\n");
}

// A refusal quotes the start of a long statement, cut at a character boundary.
TEST(MemoryConnection, RefusalsQuoteTheStartOfALongStatement) {
    MemoryConnection db("x");
    testing::internal::CaptureStderr();
    std::string statement = "UPDATE t SET a = '" + std::string(1000, 'x') + "é'";
    EXPECT_EQ(db.execute(statement), -1);
    // The captured warning is dropped, as only lastError matters here. Capturing can stop before
    // the second refusal below, because this connection has told its one warning already.
    testing::internal::GetCapturedStderr();
    std::string prefix = "the in-memory database engine does not support the statement \"";
    // rfind with position 0 asks whether the message starts with the prefix. The size checks that
    // follow make sense only if it does.
    ASSERT_EQ(db.lastError().rfind(prefix, 0), 0u);
    // The limit of 200 bytes includes the 15 of the words before the quoted statement, up to and
    // including the opening quote. That leaves 185 bytes of the statement, followed by three dots.
    EXPECT_EQ(db.lastError().size(), prefix.size() + 200 - 15 + 3);
    EXPECT_EQ(db.lastError().substr(db.lastError().size() - 3), "...");
    // The text before the x's is 18 bytes long, so é takes up bytes 185 and 186. A cut after 185
    // bytes would keep half of it, so the quote ends after 184.
    std::string edge = "UPDATE t SET a = '" + std::string(166, 'x') + "é'";  // é's two bytes straddle the cut
    EXPECT_EQ(db.execute(edge), -1);
    EXPECT_EQ(db.lastError(), prefix + edge.substr(0, 184) + "...");
}
