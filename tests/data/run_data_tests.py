#!/usr/bin/env python3
"""Tests of the csv, dataframe and database modules against their real peers.

- Every script under scripts/ runs in a fresh working folder and must print exactly its
  `// expect:` lines. A database script runs twice, on SQLite and with a stand-in libsqlite3
  that lacks sqlite3_step (the program then falls back to its in-memory engine), and must give
  the same output both times; `// backend: sqlite` or `// backend: memory` keeps it to one.
- A database file written by vesk is read by the sqlite3 shell, and the reverse.
- CSV written by vesk is read by python3's csv module, and the reverse.
- A 200,000-row CSV goes through the csv and dataframe modules while the collector runs.
- Files that are not plain: a FIFO read as a stream, a leading byte-order mark.
- Resources the collector must see: 3,000 connections, writers and readers left open under a
  256-descriptor limit, and the memory of discarded data frame copies.
- Two processes writing one SQLite file at once.
"""
import argparse
import csv
import io
import json
import os
import random
import re
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = re.compile(r"//\s*expect:(?: (.*))?$")
BACKEND = re.compile(r"//\s*backend:\s*(\w+)")
# A line the in-memory engine writes to standard error (only on that backend).
MEMORY_STDERR = re.compile(r"//\s*memory-stderr:(?: (.*))?$")

failures = []
passed = 0


def check(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(name)
        print(f"FAIL {name}\n{detail}")


def run_vesk(args, source, env_extra=None, files=None):
    """Runs `source` as a script in a fresh folder; returns (status, stdout, stderr, folder)."""
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    for name, content in (files or {}).items():
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(os.path.join(folder, name), mode, **({} if mode == "wb" else {"newline": ""})) as f:
            f.write(content)
    with open(os.path.join(folder, "script.vesk"), "w") as f:
        f.write(source)
    env = dict(os.environ)
    env.update(env_extra or {})
    result = subprocess.run([args.vesk, "run", "script.vesk"], cwd=folder, env=env, capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace"), folder


def backends(args):
    return {"sqlite": {}, "memory": {"LD_LIBRARY_PATH": args.stub_dir}}


def golden_scripts(args):
    for name in sorted(os.listdir(os.path.join(HERE, "scripts"))):
        if not name.endswith(".vesk"):
            continue
        with open(os.path.join(HERE, "scripts", name)) as f:
            source = f.read()
        expected = "".join((m.group(1) or "") + "\n" for line in source.split("\n") if (m := EXPECT.search(line)))
        memory_stderr = "".join((m.group(1) or "") + "\n" for line in source.split("\n")
                                if (m := MEMORY_STDERR.search(line)))
        chosen = BACKEND.search(source)
        runs = [chosen.group(1)] if chosen else (list(backends(args)) if name.startswith("database") else ["sqlite"])
        for backend in runs:
            status, out, err, folder = run_vesk(args, source, backends(args)[backend])
            shutil.rmtree(folder)
            expected_err = memory_stderr if backend == "memory" else ""
            check(f"{name} [{backend}]", status == 0 and out == expected and err == expected_err,
                  f"status {status}\n--- expected\n{expected}--- got\n{out}--- stderr\n{err}")

# Statements and the query after them, answered by SQLite through python's sqlite3 module; the
# script must print the same answers on SQLite and on the in-memory engine. Cases marked
# REFUSED are ones the engine cannot answer as SQLite does: there its query must fail (a
# script error), and say once on standard error that the engine does not support it.
REFUSED = "refused by the in-memory engine"
AFFINITY_TABLE = ("CREATE TABLE aff (i INT, r REAL, n NUMERIC, t TEXT, b BLOB, x, f FLOATING POINT, "
                  "v VARCHAR(10), d DECIMAL(10, 2), c CHARINT, s STRING)")
AFFINITY_VALUES = ["'2.5'", "'5'", "'3.0e+5'", "' 7 '", "'0x10'", "0x10", "-0x1", "3.0", "2.5", "5", "0.1", "1e20",
                   "100.0", "'9223372036854775808'", "9223372036854775808", "-9223372036854775808", "'.5'", "'5.'",
                   "'+5'", "'-0'", "'abc'", "''", "'1e'", "NULL", "1.0e-6", "123456789012345.6", "1e15",
                   "0.333333333333333333", "-2.5e-7", "'12abc'", "'1e400'", "9007199254740993",
                   # reals whose text SQLite rounds otherwise than the C library's %.15g
                   "606270048788409.5", "4206300189813245.0", "6.382075786192825e+242", "-3.753188354490395e+121",
                   # decimals that SQLite reads otherwise than the nearest double
                   "98445376836092.195330", "'98445376836092.195330'", "2.039080077329817E-288", "'9261906.3e+285'",
                   "'-808299935594600.67173194E-205'", "-0.0", "'-0.0'"]
SQL_CASES = [
    # An INTEGER PRIMARY KEY column is the row id, and declared types convert what is stored.
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL)",
      "INSERT INTO t (name, price) VALUES ('a', '2.5')"], "SELECT * FROM t WHERE id = 1"),
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL)",
      "INSERT INTO t (name, price) VALUES ('a', '2.5')"], "SELECT name FROM t WHERE price != 2.5"),
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL)",
      "INSERT INTO t (name, price) VALUES ('a', '2.5')"], "SELECT name, price FROM t WHERE price < 100"),
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)", "INSERT INTO t VALUES ('5', '5')"],
     "SELECT * FROM t WHERE id = 5 AND n = 5"),
    (["CREATE TABLE t (a INTEGER, b TEXT, c)", "INSERT INTO t VALUES (0x10, 0x10, 0x10), ('0x10', '0x10', '0x10')"],
     "SELECT * FROM t"),
    ([AFFINITY_TABLE] + [f"INSERT INTO aff VALUES ({', '.join([v] * 11)})" for v in AFFINITY_VALUES],
     "SELECT * FROM aff"),
    # Names compare without letter case; rows report the names as declared.
    (["CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name TEXT)", "INSERT INTO ITEMS (NAME) VALUES ('x')",
      "insert into items (name, id) values ('y', 7)", "CREATE TABLE items (z)", "CREATE TABLE IF NOT EXISTS iTeMs (z)"],
     "SELECT id, NAME FROM iTEMS WHERE NAME = 'y' AND iD >= 7"),
    (["CREATE TABLE t (a)", "DROP TABLE T", "CREATE TABLE T (b)", "INSERT INTO t VALUES (1)"], "SELECT B FROM t"),
    # Row ids: the largest plus one when not given, read back in row id order; lastInsertId is
    # the row id of the connection's last insert into any table.
    (["CREATE TABLE a (id INTEGER PRIMARY KEY, v)", "CREATE TABLE b (id INTEGER PRIMARY KEY, v)",
      "INSERT INTO a (v) VALUES (1), (2), (3)", "INSERT INTO b (id, v) VALUES (100, 'b')",
      "INSERT INTO a (id, v) VALUES (50, 'x'), (-3, 'y')", "INSERT INTO a (v) VALUES ('z')",
      "DELETE FROM a WHERE id >= 50", "INSERT INTO a (v) VALUES ('w')", "INSERT INTO b (id, v) VALUES (NULL, 'n')"],
     "SELECT * FROM a"),
    (["CREATE TABLE e (a integer primary key autoincrement, b)", "INSERT INTO e (b) VALUES (1), (2)",
      "DELETE FROM e WHERE a = 2", "INSERT INTO e (b) VALUES (3)", "DELETE FROM e", "INSERT INTO e (b) VALUES (4)"],
     "SELECT * FROM e"),
    (["CREATE TABLE v (a INT PRIMARY KEY, b)", "INSERT INTO v VALUES (NULL, 1), (NULL, 2)", "INSERT INTO v VALUES (5, 3)",
      "INSERT INTO v VALUES ('5', 4)", "INSERT INTO v (b) VALUES (5)"], "SELECT * FROM v"),
    (["CREATE TABLE d (a INTEGER PRIMARY KEY DESC, b)", "INSERT INTO d (b) VALUES (1), (2)"], "SELECT * FROM d"),
    (["CREATE TABLE f (a INTEGER NOT NULL, b, PRIMARY KEY (a))", "INSERT INTO f (b) VALUES (1)",
      "INSERT INTO f VALUES (1, 2)", "INSERT INTO f VALUES (NULL, 3)"], "SELECT * FROM f"),
    (["CREATE TABLE o (x INTEGER PRIMARY KEY)", "INSERT INTO o VALUES (' 3 ')", "INSERT INTO o VALUES ('3.0e0')",
      "INSERT INTO o VALUES (4.0)", "INSERT INTO o VALUES ('abc')", "INSERT INTO o VALUES (2.5)",
      "INSERT INTO o VALUES (9223372036854775807)", "INSERT INTO o VALUES (-9223372036854775808)"], "SELECT * FROM o"),
    # Constraints: a failing row fails its whole statement.
    (["CREATE TABLE u (a INTEGER PRIMARY KEY, b UNIQUE, c NOT NULL DEFAULT 'c', d INTEGER DEFAULT '7', e DEFAULT -2.5)",
      "INSERT INTO u (a, b) VALUES (1, 'x')", "INSERT INTO u (a, b) VALUES (5, 'y'), (6, 'x')",
      "INSERT INTO u (b) VALUES (NULL), (NULL)", "INSERT INTO u (b, c) VALUES ('z', NULL)",
      "INSERT INTO u (b) VALUES (1), (1.0)", "INSERT INTO u (b) VALUES (2), ('2')", "INSERT INTO u (b, d) VALUES ('q', 3.0)"],
     "SELECT * FROM u"),
    (["CREATE TABLE p (a TEXT, b INTEGER, c, UNIQUE (a, b))", "INSERT INTO p VALUES ('x', 1, 1), ('x', 2, 2), ('x', NULL, 3), ('x', NULL, 4)",
      "INSERT INTO p VALUES ('x', '1', 5)", "INSERT INTO p VALUES ('y', 1, 6)"], "SELECT * FROM p WHERE c <= 6 AND a <> 'z'"),
    (["CREATE TABLE p (a TEXT, b INTEGER, c, UNIQUE (a, b))", "INSERT INTO p VALUES ('x', 1, 1), ('x', 2, 2)"],
     "SELECT c FROM p WHERE a = 'x' AND b = 2"),
    (["CREATE TABLE q (k TEXT UNIQUE, v)", "INSERT INTO q VALUES ('a', 1), ('b', 2)", "DELETE FROM q WHERE k = 'a'",
      "INSERT INTO q VALUES ('a', 3)", "BEGIN", "DELETE FROM q", "ROLLBACK", "INSERT INTO q VALUES ('b', 4)",
      "INSERT INTO q VALUES ('c', 5), ('c', 6)", "INSERT INTO q VALUES ('c', 7)", "DELETE FROM q",
      "INSERT INTO q VALUES ('b', 8)"], "SELECT v FROM q WHERE v > 0"),
    (["CREATE TABLE k (a, A)", "CREATE TABLE k (a INTEGER PRIMARY KEY, b, PRIMARY KEY (b))", "CREATE TABLE k (a)",
      "INSERT INTO k VALUES (1, 2)", "INSERT INTO k (a) VALUES (1, 2)", "INSERT INTO k (zz) VALUES (1)",
      "INSERT INTO k VALUES (1), (2, 3)", "INSERT INTO kk VALUES (1)", "INSERT INTO k VALUES (abc)"], "SELECT zz FROM k"),
    (["CREATE TABLE k (a)"], "SELECT * FROM missing"),
    # Comparisons take the column's affinity, and integers meet reals exactly.
    (["CREATE TABLE g (a INTEGER, b TEXT, c REAL, d)", "INSERT INTO g VALUES (10, '10', 2.5, '10')"],
     "SELECT a FROM g WHERE b = 10 AND a = '10' AND c = '2.5' AND d = '10' AND b < 9 AND c < 'x' AND a = 10.0"),
    (["CREATE TABLE g (a INTEGER, b TEXT, c REAL, d)", "INSERT INTO g VALUES (10, '10', 2.5, '10')"],
     "SELECT a FROM g WHERE d = 10"),
    (["CREATE TABLE g (a INTEGER, b TEXT, c REAL, d)", "INSERT INTO g VALUES (10, '10', 2.5, '10')"],
     "SELECT a FROM g WHERE b = 10.0"),
    (["CREATE TABLE g (a INTEGER, b TEXT, c REAL, d)", "INSERT INTO g VALUES (10, '10', 2.5, '10')"],
     "SELECT a FROM g WHERE a < '9'"),
    (["CREATE TABLE big (a)", "INSERT INTO big VALUES (9007199254740993), (9007199254740992.0), (NULL), ('t')"],
     "SELECT a FROM big WHERE a > 9007199254740992.0 AND a < 9007199254740994 AND a <> 'x'"),
    # Transactions by their two- and three-word statements.
    (["CREATE TABLE t (a)", "BEGIN IMMEDIATE TRANSACTION", "INSERT INTO t VALUES (1)", "ROLLBACK TRANSACTION",
      "BEGIN DEFERRED TRANSACTION", "INSERT INTO t VALUES (2)", "BEGIN TRANSACTION", "COMMIT TRANSACTION",
      "BEGIN EXCLUSIVE TRANSACTION", "INSERT INTO t VALUES (3)", "END TRANSACTION", "BEGIN IMMEDIATE",
      "INSERT INTO t VALUES (4)", "ROLLBACK", "BEGIN EXCLUSIVE", "INSERT INTO t VALUES (5)", "END", "COMMIT"],
     "SELECT * FROM t"),
    # What the engine cannot answer as SQLite would.
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "SELECT * FROM t ORDER BY a", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "SELECT count(*) AS n FROM t", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "SELECT a FROM t WHERE a = 1 OR a = 2", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "SELECT a FROM t LIMIT 1", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "SELECT rowid FROM t", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (2), (1)"], "UPDATE t SET a = 5", REFUSED),
    # SQLite may read these through the index of a UNIQUE column, in its order.
    (["CREATE TABLE u (a INTEGER PRIMARY KEY, b UNIQUE, c)", "INSERT INTO u VALUES (1, 'z', 1), (2, 'a', 2)"],
     "SELECT a, b FROM u", REFUSED),
    (["CREATE TABLE u (a INTEGER PRIMARY KEY, b UNIQUE, c)", "INSERT INTO u VALUES (1, 'z', 1), (2, 'a', 2)"],
     "SELECT c FROM u WHERE b >= 'a'", REFUSED),
    (["CREATE TABLE p (a TEXT, b INTEGER, c, UNIQUE (a, b))", "INSERT INTO p VALUES ('x', 2, 1), ('x', 1, 2)"],
     "SELECT c FROM p WHERE a = 'x'", REFUSED),
    (["CREATE TABLE t (a)"], "INSERT INTO t VALUES (1 + 2)", REFUSED),
    (["CREATE TABLE t (a)"], "INSERT INTO t VALUES (1) RETURNING a", REFUSED),
    (["CREATE TABLE t (a)"], "BEGIN IMMEDIATE TRANSACTION t1", REFUSED),
    ([], "CREATE TABLE c (a CHECK (a > 0))", REFUSED),
    ([], "CREATE TABLE w (a) WITHOUT ROWID", REFUSED),
    # Numbers as SQLite's tokenizer reads them: a hexadecimal literal beyond 64 bits, or one
    # whose negation does not fit, fails; a number with letters after it is no token at all.
    (["CREATE TABLE t (a, b)", "INSERT INTO t VALUES (-0x8000000000000000, 'h')",
      "INSERT INTO t VALUES (0x8000000000000000, 'i')", "INSERT INTO t VALUES (-0x7FFFFFFFFFFFFFFF, 'j')",
      "INSERT INTO t VALUES (0x10000000000000000, 'k')", "INSERT INTO t VALUES (0x00000000000000001, 'l')",
      "INSERT INTO t VALUES (12abc, 'm')", "INSERT INTO t VALUES (1e, 'n')", "INSERT INTO t VALUES (- 5, '-')",
      "INSERT INTO t VALUES (+.5e1, 'o')", "INSERT INTO t VALUES (1., 'p')"],
     "SELECT * FROM t WHERE a <= -9223372036854775808"),
    # Quoting: names in "", [] and ``, texts in '', comments, and ";" inside any of them.
    (["CREATE TABLE \"my;ta\"\"ble\" ([a] INTEGER, `c` TEXT, \"e\")",
      "INSERT INTO [my;ta\"ble] VALUES (1, 'x;y', 'it''s') -- a comment; with ' and ?",
      "/* ; */ INSERT INTO `my;ta\"ble` (\"c\", [a]) VALUES (\"dq\", 2)", "INSERT INTO \"MY;TA\"\"BLE\" VALUES (3, 'z' /* , 4 */, 5)"],
     "SELECT \"a\", [c], `e` FROM \"my;ta\"\"ble\" WHERE [a] >= 1 -- ;"),
    # "rowid", "oid" and "_rowid_" are the row id wherever no column has the name; a column of
    # that name is that column.
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (10), (20)"], "DELETE FROM t WHERE a < \"rowid\"", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (10), (20)"], "SELECT a FROM t WHERE \"oid\" = 1", REFUSED),
    (["CREATE TABLE t (a)", "INSERT INTO t VALUES (10), (20)"], "SELECT \"_rowid_\" FROM t", REFUSED),
    (["CREATE TABLE r (rowid, b)", "INSERT INTO r VALUES (5, 'five'), ('rowid', 'text')"],
     "SELECT b FROM r WHERE \"rowid\" = 5 AND b <> 'rowid'"),
    # An INTEGER PRIMARY KEY takes no default: a row without it gets a new row id.
    (["CREATE TABLE t (id INTEGER PRIMARY KEY DEFAULT 7, v)", "INSERT INTO t (v) VALUES ('a')",
      "INSERT INTO t (v) VALUES ('b')", "CREATE TABLE u (id INTEGER PRIMARY KEY DEFAULT 2.50, v)",
      "INSERT INTO u (v) VALUES ('c')", "CREATE TABLE w (id INTEGER DEFAULT 9, v, PRIMARY KEY (id))",
      "INSERT INTO w (v) VALUES ('d'), ('e')", "INSERT INTO u (id, v) VALUES (NULL, 'f')"],
     "SELECT * FROM w"),
    # SQLite looks a row id up by = only with a value that is exactly an integer strictly
    # between the 64-bit limits: -2^63 as a real finds nothing, though it equals the integer.
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "INSERT INTO t VALUES (-9223372036854775808, 'min'), (5, 'five')",
      "DELETE FROM t WHERE id = -9223372036854775808.0", "DELETE FROM t WHERE id = '-9223372036854775808.0'",
      "DELETE FROM t WHERE id = 5.5"], "SELECT * FROM t WHERE id = 5.0"),
    (["CREATE TABLE t (id INTEGER PRIMARY KEY, v)", "INSERT INTO t VALUES (-9223372036854775808, 'min')"],
     "SELECT v FROM t WHERE id <= -9223372036854775808.0"),
    (["CREATE TABLE t (n INTEGER, v)", "INSERT INTO t VALUES (-9223372036854775808, 'min')"],
     "SELECT v FROM t WHERE n = -9223372036854775808.0"),
    # NULL, TRUE, FALSE and blobs are literals; a blob stays apart from texts.
    (["CREATE TABLE t (a, b TEXT, c INTEGER)", "INSERT INTO t VALUES (NULL, X'41', x'')", "INSERT INTO t VALUES (TRUE, null, FALSE)",
      "INSERT INTO t VALUES (X'4', 1, 1)", "INSERT INTO t VALUES (X'4G', 1, 1)", "INSERT INTO t VALUES (nosuch, 1, 1)"],
     "SELECT b, c FROM t"),
    (["CREATE TABLE t (a, b TEXT)", "INSERT INTO t VALUES (1, X'41'), (2, 'A'), (3, X'42')"], "SELECT a FROM t WHERE b = 'A'"),
    (["CREATE TABLE t (a, b TEXT)", "INSERT INTO t VALUES (1, X'41'), (2, 'A'), (3, X'42')"], "SELECT a FROM t WHERE b > 'Z'"),
    (["CREATE TABLE t (a, b TEXT)", "INSERT INTO t VALUES (1, X'41'), (2, 'A'), (3, X'42')"], "SELECT a FROM t WHERE b = X'42'"),
    (["CREATE TABLE t (\"true\", b)", "INSERT INTO t VALUES (0, 1), (1, 0)"], "SELECT b FROM t WHERE b = TRUE", REFUSED),
    # Placeholders are tokens: never inside a name, a text or a comment; not where SQLite
    # takes no value (a default, a type's size); NaN binds as NULL, infinity as itself.
    (["CREATE TABLE t5 (a)", ("INSERT INTO [t?1] VALUES (?1)", [5]), ("INSERT INTO t5 VALUES (?) -- ?", [1]),
      ("INSERT INTO t5 /* ? */ VALUES (?)", [2]), ("INSERT INTO t5 VALUES ('?')", []), ("INSERT INTO t5 VALUES (\"?\")", []),
      ("INSERT INTO t5 VALUES (?) -- ?", [3, 4]), ("CREATE TABLE d (a DEFAULT ?)", [1]), ("CREATE TABLE v (a VARCHAR(?))", [1]),
      ("INSERT INTO t5 VALUES (?)", [float("nan")]), ("INSERT INTO t5 VALUES (?)", [float("inf")]),
      ("INSERT INTO t5 VALUES (:x)", [float("-inf")])], "SELECT * FROM t5"),
    (["CREATE TABLE t (r REAL, i INTEGER, s TEXT)", ("INSERT INTO t VALUES (?, ?, ?)", [float("inf"), float("-inf"), float("inf")])],
     ("SELECT * FROM t WHERE r > ? AND i < ?", [1.5, 0])),
    # A text without any statement runs nothing and fails, as on SQLite.
    (["CREATE TABLE t (a)", "", ";", " ; ;", "-- only a comment", "/* only */ ;", "INSERT INTO t VALUES (1)"], "SELECT * FROM t"),
]


# A statement text that holds nothing to run (only blanks, ";" and comments): SQLite runs
# nothing, and the database module reports it as a failure (-1).
NOTHING_TO_RUN = re.compile(r"^(\s|;|--[^\n]*(\n|$)|/\*((?!\*/).)*(\*/|$))*$", re.S)


def with_params(item):
    return item if isinstance(item, tuple) else (item, None)


def sqlite_answers(statements, query, columns_out):
    """The lines the case script prints, as SQLite answers: each statement's result and the
    last row id after it, then the query's rows with typed cells, or "error"."""
    connection = sqlite3.connect(":memory:", isolation_level=None)
    lines = []
    for statement, params in map(with_params, statements):
        before = connection.total_changes
        try:
            if NOTHING_TO_RUN.match(statement):
                raise sqlite3.ProgrammingError("no SQL statement to run")
            connection.execute(statement, params or [])
            result = connection.total_changes - before
        except sqlite3.Error:
            result = -1
        lines.append(f"exec {result} {connection.execute('SELECT last_insert_rowid()').fetchone()[0]}")
    query, params = with_params(query)
    try:
        cursor = connection.execute(query, params or [])
        rows = cursor.fetchall()
        columns_out.extend(d[0] for d in cursor.description or [])
        lines.append(f"rows {len(rows)}")
        for row in rows:
            for value in row:
                lines.append(typed_cell(value))
    except sqlite3.Error:
        lines.append("error")
    connection.close()
    return lines


def typed_cell(value):
    """A cell as the script prints it; a blob reaches scripts as a string of its bytes."""
    if value is None:
        return "null"
    if isinstance(value, int):
        return f"int {value}"
    if isinstance(value, float):
        return f"float {value!r}"
    if isinstance(value, bytes):
        value = value.decode("utf-8", "replace")
    return "string " + json.dumps(value, ensure_ascii=False)


def vesk_value(value):
    """A python value as a vesk expression (the script's preamble defines the special floats)."""
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        if value != value:
            return "notANumber"
        if value in (float("inf"), float("-inf")):
            return "infinity" if value > 0 else "(0.0 - infinity)"
        assert "e" not in repr(value), value
        return repr(value)
    if isinstance(value, int):
        return str(value)
    return vesk_string(value)


def vesk_call(db, method, statement, params):
    if params is None:
        return f"{db}.{method}({vesk_string(statement)})"
    values = ", ".join(vesk_value(v) for v in params)
    return f"{db}.{method}({vesk_string(statement)}, [{values}])"


def vesk_string(text):
    return json.dumps(text, ensure_ascii=False)


def normalised(line):
    # Floats as python writes them; the script writes the shortest JSON form, or inf.
    if line.startswith("float ") and not line.endswith("inf"):
        return f"float {float(json.loads(line[6:]))!r}"
    return line


# Infinity and NaN for scripts, whose float literals have no exponent.
SPECIAL_FLOATS = ["let huge: float = 1" + "0" * 200 + ".0", "let infinity: float = huge * huge",
                  "let notANumber: float = infinity - infinity"]


def in_memory_engine_answers_as_sqlite(args):
    source = ["use database", "use encoding",
              "fn floatCell(f: float): string {",
              "    if (f * 0.0 != 0.0) {", "        if (f > 0.0) {", "            return \"float inf\"", "        }",
              "        return \"float -inf\"", "    }",
              "    if (f == 0.0) {", "        return \"float \" + f", "    }",
              "    return \"float \" + encoding.jsonStringify(f)", "}",
              "fn cell(v: any): string {",
              "    let kind: string = typeof(v)",
              "    if (kind == \"int\") {", "        return \"int \" + v", "    }",
              "    if (kind == \"float\") {", "        return floatCell(v)", "    }",
              "    if (kind == \"null\") {", "        return \"null\"", "    }",
              "    return kind + \" \" + encoding.jsonStringify(v)", "}"] + SPECIAL_FLOATS
    expected = {"sqlite": [], "memory": []}
    refused = 0
    for number, (statements, query, *flags) in enumerate(SQL_CASES):
        columns = []
        answer = sqlite_answers(statements, query, columns)
        expected["sqlite"] += [f"case {number}"] + answer
        if flags == [REFUSED]:
            refused += 1
            expected["memory"] += [f"case {number}"] + answer[:len(statements)] + ["error"]
        else:
            expected["memory"] += [f"case {number}"] + answer
        source += [f"println(\"case {number}\")", f"let db{number}: Database = database.memory()"]
        for statement, params in map(with_params, statements):
            call = vesk_call(f"db{number}", "execute", statement, params)
            source.append(f"println(\"exec \" + {call} + \" \" + db{number}.lastInsertId())")
        source += ["try {", f"    let rows: any[] = {vesk_call(f'db{number}', 'query', *with_params(query))}",
                   "    println(\"rows \" + rows.length())",
                   "    for (let i: int = 0; i < rows.length(); i++) {"]
        source += [f"        println(cell(rows[i].{column}))" for column in columns]
        source += ["    }", "} catch (e) {", "    println(\"error\")", "}"]
    script = "\n".join(source) + "\n"
    for backend, env in backends(args).items():
        status, out, err, folder = run_vesk(args, script, env)
        shutil.rmtree(folder)
        got = [normalised(line) for line in out.split("\n") if line]
        want = expected[backend]
        warnings = [line for line in err.split("\n") if "in-memory database engine does not support" in line]
        ok = status == 0 and got == want and len(warnings) == (refused if backend == "memory" else 0)
        first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        check(f"the in-memory engine answers as SQLite [{backend}]", ok,
              f"status {status}, {len(warnings)} warnings; first difference at line {first}:\n"
              f"--- expected\n" + "\n".join(want[max(0, first - 8):first + 4]) +
              "\n--- got\n" + "\n".join(got[max(0, first - 8):first + 4]) + f"\n--- stderr\n{err[:3000]}")


# Random statements, from a fixed seed, run by python's sqlite3 and by the script on both
# backends: on SQLite the script must print exactly what python's sqlite3 gives (which checks
# the comparison itself); on the in-memory engine each statement must give the same, or be
# refused, after which the rest of its case is not compared (the states may part).
RANDOM_SEED = 20261218
RANDOM_CASES = 36
RANDOM_STEPS = 24
REFUSAL = "the in-memory database engine does not support"
COLUMN_TYPES = ["", "INTEGER", "INT", "TEXT", "REAL", "NUMERIC", "BLOB", "VARCHAR(10)", "DECIMAL(10, 2)", "FLOAT"]
LITERALS = ["0", "1", "-3", "42", "9223372036854775807", "-9223372036854775808", "9223372036854775808", "0x10",
            "0xFFFFFFFFFFFFFFFF", "0x8000000000000000", "-0x8000000000000000", "0x10000000000000000", "-0x7fffffffffffffff",
            "2.5", "-0.0", "1e3", ".5", "1.", "+7", "- 2", "9223372036854775808.0", "-9223372036854775808.0", "'x'",
            "'5'", "' 7 '", "'2.5'", "'abc'", "''", "'it''s'", "'-9223372036854775808.0'", '"dq"', "X'41'", "x''",
            "NULL", "null", "TRUE", "FALSE", "12abc", "X'4'", "'a;b'", "'--'", "0x", "1e"]
PARAMS = [None, 1, -3, 2.5, "txt", "12", " 7 ", float("nan"), float("inf"), float("-inf"), 9223372036854775807, 0.1]
OPERATORS = ["=", "==", "!=", "<>", "<", "<=", ">", ">="]


def random_name(rng, name):
    return rng.choice([name, name, name.upper(), f'"{name}"', f"[{name}]", f"`{name}`"])


def random_value(rng, params):
    if rng.random() < 0.2:
        params.append(rng.choice(PARAMS))
        return "?"
    return rng.choice(LITERALS)


def random_case(rng):
    """A case: a list of (sql, params, columns, answer), columns being None for a statement
    and the result's column names for a query, answer the lines python's sqlite3 gives. Each
    statement is run as it is made, so that later ones name the tables and columns there are."""
    connection = sqlite3.connect(":memory:", isolation_level=None)
    tables = {}
    steps = []

    def add(sql, params, columns):
        steps.append((sql, params, columns, python_step(connection, sql, params, columns)))
        tables.clear()
        for table in ("t", "u"):
            names = [row[1] for row in connection.execute(f"PRAGMA table_info({table})")]
            if names:
                tables[table] = names

    def create(name):
        columns = []
        parts = []
        params = []
        # A column is named as declared (in either case); references take any case.
        spelled = {c: rng.choice([c, c.upper()]) for c in ["id", "a", "b", "c"]}
        if rng.random() < 0.5:
            key = "INTEGER PRIMARY KEY" + rng.choice(["", " AUTOINCREMENT", " DEFAULT 7", " DEFAULT 2.50", " DESC"])
            columns.append(spelled["id"])
            parts.append(f"{random_name(rng, spelled['id'])} {key}")
        for column in [spelled[c] for c in ["a", "b", "c"][:rng.randint(1, 3)]]:
            definition = f"{random_name(rng, column)} {rng.choice(COLUMN_TYPES)}"
            for _ in range(rng.randint(0, 2)):
                definition += rng.choice([" UNIQUE", " NOT NULL", " DEFAULT " + random_value(rng, params), " NULL"])
            columns.append(column)
            parts.append(definition)
        if rng.random() < 0.2:
            first = spelled["a"]
            parts.append(rng.choice([f"UNIQUE ({first})", f"PRIMARY KEY ({columns[-1]})", f"UNIQUE ({first}, {columns[-1]})"]))
        exists = rng.choice(["", "IF NOT EXISTS "])
        add(f"CREATE TABLE {exists}{random_name(rng, name)} ({', '.join(parts)})", params, None)

    def condition(name, params):
        terms = []
        for _ in range(rng.randint(1, 2)):
            column = rng.choice(tables[name] + (["rowid"] if rng.random() < 0.1 else []))
            column = rng.choice([column, column.lower(), column.upper()])
            terms.append(f"{random_name(rng, column)} {rng.choice(OPERATORS)} {random_value(rng, params)}")
        return " AND ".join(terms)

    while len(steps) < RANDOM_STEPS:
        if not tables:
            create(rng.choice(["t", "u"]))
            continue
        name = rng.choice(list(tables))
        roll = rng.random()
        params = []
        if roll < 0.4:
            columns = tables[name]
            listed = rng.sample(columns, rng.randint(1, len(columns))) if rng.random() < 0.5 else None
            width = len(listed or columns)
            tuples = ", ".join("(" + ", ".join(random_value(rng, params) for _ in range(width)) + ")"
                               for _ in range(rng.randint(1, 3)))
            target = random_name(rng, name) + (" (" + ", ".join(random_name(rng, c) for c in listed) + ")" if listed else "")
            sql = f"INSERT INTO {target} VALUES {tuples}"
        elif roll < 0.55:
            sql = f"DELETE FROM {random_name(rng, name)}" + (f" WHERE {condition(name, params)}" if rng.random() < 0.8 else "")
        elif roll < 0.8:
            wanted = tables[name] if rng.random() < 0.5 else rng.sample(tables[name], rng.randint(1, len(tables[name])))
            shown = "*" if wanted == tables[name] and rng.random() < 0.5 else ", ".join(random_name(rng, c) for c in wanted)
            sql = f"SELECT {shown} FROM {random_name(rng, name)}" + (f" WHERE {condition(name, params)}" if rng.random() < 0.7 else "")
            add(sql, params, wanted)
            continue
        elif roll < 0.92:
            sql = rng.choice(["BEGIN", "COMMIT", "ROLLBACK", "END", "BEGIN IMMEDIATE TRANSACTION", "ROLLBACK TRANSACTION"])
        elif roll < 0.96:
            create(rng.choice(["t", "u"]))
            continue
        else:
            sql = f"DROP TABLE {rng.choice(['', 'IF EXISTS '])}{random_name(rng, name)}"
        if rng.random() < 0.15:
            sql = rng.choice(["/* ? ; */ ", "-- ?\n"]) + sql + rng.choice(["", " -- ? ;"])
        add(sql, params, None)
    connection.close()
    return steps


def python_step(connection, sql, params, columns):
    try:
        cursor = connection.execute(sql, params)
        if columns is None:
            return [f"exec {connection.total_changes} {connection.execute('SELECT last_insert_rowid()').fetchone()[0]}"]
        rows = cursor.fetchall()
        return [f"rows {len(rows)}"] + [typed_cell(value) for row in rows for value in row]
    except sqlite3.Error:
        if columns is None:
            return [f"exec -1 {connection.execute('SELECT last_insert_rowid()').fetchone()[0]}"]
        return ["error"]


def random_statements_agree_with_sqlite(args):
    rng = random.Random(RANDOM_SEED)
    cases = [random_case(rng) for _ in range(RANDOM_CASES)]
    source = ["use database", "use encoding"] + SPECIAL_FLOATS + [
        "fn cell(v: any): string {", "    let kind: string = typeof(v)",
        "    if (kind == \"int\") {", "        return \"int \" + v", "    }",
        "    if (kind == \"float\") {", "        if (v * 0.0 != 0.0) {", "            if (v > 0.0) {",
        "                return \"float inf\"", "            }", "            return \"float -inf\"", "        }",
        "        if (v == 0.0) {", "            return \"float \" + v", "        }",
        "        return \"float \" + encoding.jsonStringify(v)", "    }",
        "    if (kind == \"null\") {", "        return \"null\"", "    }",
        "    return kind + \" \" + encoding.jsonStringify(v)", "}",
        # The change count is the connection's total, as python's sqlite3 gives it.
        "let total: int = 0",
        "fn step(db: Database, sql: string, params: any[]): string {",
        "    let n: int = db.execute(sql, params)",
        "    if (n < 0) {", "        try {", "            db.query(sql, params)", "        } catch (e) {",
        f"            if (e.message.startsWith({vesk_string(REFUSAL)})) {{", "                return \"refused\"",
        "            }", "        }", "        return \"exec -1 \" + db.lastInsertId()", "    }",
        "    total = total + n", "    return \"exec \" + total + \" \" + db.lastInsertId()", "}"]
    expected = []
    labels = []
    for number, steps in enumerate(cases):
        source += [f"total = 0", f"let db{number}: Database = database.memory()"]
        for sql, params, columns, answer in steps:
            expected.append(["@"] + answer)
            labels.append(f"case {number}: {sql} {params}")
            source.append("println(\"@\")")
            call_params = "[" + ", ".join(vesk_value(v) for v in params) + "]"
            if columns is None:
                source.append(f"println(step(db{number}, {vesk_string(sql)}, {call_params}))")
                continue
            source += ["try {", f"    let rows: any[] = db{number}.query({vesk_string(sql)}, {call_params})",
                       "    println(\"rows \" + rows.length())", "    for (let i: int = 0; i < rows.length(); i++) {"]
            source += [f"        println(cell(rows[i].{column}))" for column in columns]
            source += ["    }", "} catch (e) {", f"    if (e.message.startsWith({vesk_string(REFUSAL)})) {{",
                       "        println(\"refused\")", "    } else {", "        println(\"error\")", "    }", "}"]
        source.append("println(\"@ end\")")
        expected.append(["@ end"])
        labels.append(f"end of case {number}")
    script = "\n".join(source) + "\n"
    for backend, env in backends(args).items():
        status, out, err, folder = run_vesk(args, script, env)
        shutil.rmtree(folder)
        got = []
        for line in out.split("\n"):
            if line.startswith("@"):
                got.append([line])
            elif line and got:
                got[-1].append(normalised(line))
        agreed = refused = 0
        problem = None
        skipping = False
        for index, (want, have) in enumerate(zip(expected, got)):
            if want == ["@ end"]:
                skipping = False
                if have != want:
                    problem = problem or (labels[index], want, have)
                continue
            if skipping:
                continue
            if have == want:
                agreed += 1
            elif backend == "memory" and have == ["@", "refused"]:
                refused += 1
                skipping = True
            else:
                problem = problem or (labels[index], want, have)
        if len(got) != len(expected):
            problem = problem or (min(len(got), len(expected)), "length", len(got))
        # The generator must reach far enough for the comparison to mean something.
        enough = agreed >= RANDOM_CASES * RANDOM_STEPS // 3
        print(f"random statements [{backend}]: {agreed} agreed, {refused} refused")
        check(f"random statements agree with SQLite [{backend}]", status == 0 and problem is None and enough,
              f"status {status}, {agreed} agreed, {refused} refused; first difference {problem}\n{err[:2000]}")


def sqlite_shell_both_ways(args):
    # vesk writes, the shell reads.
    source = """use database
let db: Database = database.open("out.db")
db.execute("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, score REAL, note TEXT)")
db.beginTransaction()
db.execute("INSERT INTO people (name, score, note) VALUES ('Ann', 1.5, NULL), ('O''Brien', -2.0, 'a,b'), ('Zoë', 3.25, 'line')")
db.commit()
db.close()
"""
    status, out, err, folder = run_vesk(args, source)
    shell = subprocess.run(["sqlite3", "-json", os.path.join(folder, "out.db"), "SELECT * FROM people ORDER BY id"],
                           capture_output=True, text=True)
    rows = json.loads(shell.stdout or "[]")
    check("sqlite3 shell reads a vesk database", status == 0 and rows == [
        {"id": 1, "name": "Ann", "score": 1.5, "note": None},
        {"id": 2, "name": "O'Brien", "score": -2.0, "note": "a,b"},
        {"id": 3, "name": "Zoë", "score": 3.25, "note": "line"}], f"{status} {err} {shell.stdout} {shell.stderr}")
    shutil.rmtree(folder)

    # The shell writes, vesk reads.
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    subprocess.run(["sqlite3", os.path.join(folder, "in.db"),
                    "CREATE TABLE t (k TEXT, v INTEGER, f REAL, b BLOB); "
                    "INSERT INTO t VALUES ('x''y', 9007199254740993, 0.1, x'4142'), ('', -1, NULL, NULL);"], check=True)
    source = """use database
let db: Database = database.open(\"""" + os.path.join(folder, "in.db") + """\")
let rows: any[] = db.query("SELECT * FROM t ORDER BY v DESC")
println(db.tables(), rows.length(), rows[0].k, rows[0].v, rows[0].f, rows[0].b, "[" + rows[1].k + "]", rows[1].v, rows[1].f)
"""
    status, out, err, scratch = run_vesk(args, source)
    check("vesk reads a sqlite3 shell database", status == 0 and out == '["t"] 2 x\'y 9007199254740993 0.1 AB [] -1 null\n',
          f"{status} {out!r} {err}")
    shutil.rmtree(folder)
    shutil.rmtree(scratch)


TRICKY = [["plain", "with,comma", 'with "quote"', "multi\nline", "cr\r\nlf", "", " spaced ", "ünïcode"],
          ["short"], [], ["a;b", "tab\there", '"', "x"]]


def csv_with_python(args):
    # vesk writes (csv.write, a writer object and stringify), python's csv module reads.
    literal = json.dumps(TRICKY, ensure_ascii=False)
    source = f"""use csv
let rows: any[] = {literal}
println(csv.write("whole.csv", rows))
let w: CSVWriter = csv.writer("rows.csv")
for (let i: int = 0; i < rows.length(); i++) {{
    w.writeRow(rows[i])
}}
w.close()
let semi: CSVWriter = csv.writer("semi.csv", ";")
println(semi.writeRows(rows))
semi.close()
println(csv.write("/dev/full", rows), csv.writer("/dev/full").writeRow(["x"]), csv.write("no/such/dir.csv", rows))
"""
    status, out, err, folder = run_vesk(args, source)
    check("csv writes report failures", status == 0 and out == "true\ntrue\nfalse false false\n", f"{status} {out!r} {err}")
    # python reads an empty line as an empty row, as the writer wrote it.
    for name, delimiter in (("whole.csv", ","), ("rows.csv", ","), ("semi.csv", ";")):
        with open(os.path.join(folder, name), newline="") as f:
            read = list(csv.reader(f, delimiter=delimiter))
        check(f"python reads vesk's {name}", read == TRICKY, f"{read!r}")
    shutil.rmtree(folder)

    # python writes in several dialects, vesk reads.
    files = {}
    for name, options in (("minimal.csv", {}), ("all.csv", {"quoting": csv.QUOTE_ALL}),
                          ("unix.csv", {"lineterminator": "\n"}), ("semi.csv", {"delimiter": ";"})):
        buffer = io.StringIO(newline="")
        csv.writer(buffer, **options).writerows(TRICKY)
        files[name] = buffer.getvalue()
    source = """use csv
use encoding
println(encoding.jsonStringify(csv.read("minimal.csv")))
println(encoding.jsonStringify(csv.read("all.csv")))
println(encoding.jsonStringify(csv.read("unix.csv")))
println(encoding.jsonStringify(csv.read("semi.csv", ";")))
let r: CSVReader = csv.reader("minimal.csv")
let n: int = 0
while (r.hasNext()) {
    let record: string[] = r.next()
    if (record.length() > 0) {
        n++
    }
}
println(n)
"""
    status, out, err, folder = run_vesk(args, source, files=files)
    lines = out.split("\n")
    # An empty row written by python is a bare line end, which reads back as one empty field.
    expected = [row if row else [""] for row in TRICKY]
    ok = status == 0 and len(lines) >= 5 and all(json.loads(line) == expected for line in lines[:4]) and lines[4] == "4"
    check("vesk reads python's csv output", ok, f"{status} {out!r} {err}")
    shutil.rmtree(folder)


def collector_stress(args):
    rows = 200000
    buffer = io.StringIO(newline="")
    writer = csv.writer(buffer)
    writer.writerow(["id", "name", "score", "note"])
    total = 0
    for i in range(rows):
        score = (i * 7919) % 1000
        total += score
        writer.writerow([i, f"name {i}", score, 'says "hi", twice' if i % 1000 == 0 else ""])
    source = """use csv
use dataframe
use gc
let table: any[] = csv.read("big.csv")
gc.collect()
println(table.length(), table[1][1], table[200000][3])
let r: CSVReader = csv.reader("big.csv")
let fields: int = 0
while (r.hasNext()) {
    fields = fields + r.next().length()
}
println(fields)
let df: DataFrame = dataframe.fromCSV("big.csv")
let top: DataFrame = df.filter("score", ">=", 990).sortBy("score", false)
gc.collect()
let rows: any[] = top.toRows()
println(df.rowCount(), df.sum("score") == TOTAL, top.rowCount(), rows[0][2], rows[rows.length() - 1][2], df.count("score"), df.filter("note", "contains", "twice").rowCount())
"""
    source = source.replace("TOTAL", f"{float(total)}")
    top = sum(1 for i in range(rows) if (i * 7919) % 1000 >= 990)
    status, out, err, folder = run_vesk(args, source, files={"big.csv": buffer.getvalue()})
    expected = (f"200001 name 0 \n{200001 * 4}\n"
                f"{rows} true {top} 999 990 {rows} {rows // 1000}\n")
    check("200,000-row CSV under the collector", status == 0 and out == expected and err == "",
          f"{status}\n--- expected\n{expected}--- got\n{out}{err}")
    shutil.rmtree(folder)


def fifo_and_byte_order_mark(args):
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    fifo = os.path.join(folder, "pipe.csv")
    os.mkfifo(fifo)

    def feed():
        # Opening blocks until the script opens its end; the records come in pieces.
        with open(fifo, "wb", buffering=0) as f:
            for piece in (b"id,na", b"me\n1,\"a\nb\"\n", b"2,c\n"):
                f.write(piece)

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    source = """use csv
use dataframe
use encoding
let r: CSVReader = csv.reader("pipe.csv")
println(encoding.jsonStringify(r.readAll()), r.hasNext())
try {
    csv.read("pipe.csv")
} catch (e) {
    println(e.message)
}
println(encoding.jsonStringify(csv.read("mark.csv")), csv.reader("mark.csv").headers())
let df: DataFrame = dataframe.fromCSV("mark.csv")
println(df.hasColumn("id"), df.sum("id"), df.columnNames())
"""
    with open(os.path.join(folder, "script.vesk"), "w") as f:
        f.write(source)
    with open(os.path.join(folder, "mark.csv"), "wb") as f:
        f.write(b"\xef\xbb\xbfid,v\n1,2.5\n3,4\n")
    try:
        result = subprocess.run([args.vesk, "run", "script.vesk"], cwd=folder, capture_output=True, timeout=120)
        status, out, err = result.returncode, result.stdout.decode(), result.stderr.decode()
    except subprocess.TimeoutExpired:
        status, out, err = "timeout", "", ""
    expected = ('[["id","name"],["1","a\\nb"],["2","c"]] false\n'
                "cannot read pipe.csv: not a regular file (read a FIFO or a device as a stream)\n"
                '[["id","v"],["1","2.5"],["3","4"]] ["id", "v"]\n'
                'true 4.0 ["id", "v"]\n')
    check("a FIFO streams, a byte-order mark is no data", status == 0 and out == expected and err == "",
          f"{status}\n--- expected\n{expected}--- got\n{out}{err}")
    writer.join(timeout=5)
    shutil.rmtree(folder)


def with_descriptor_limit(limit):
    def lower():
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, hard))
    return lower


def descriptors_left_open(args):
    # Nothing is closed: the collector must close what the script dropped before the process
    # runs out of descriptors, or make room when it has.
    source = """use database
use csv
let setup: Database = database.open("shared.db")
setup.execute("CREATE TABLE t (i INTEGER)")
setup.close()
let failed: int = 0
for (let i: int = 0; i < 3000; i++) {
    let db: Database = database.open("shared.db")
    db.execute("PRAGMA synchronous = OFF")
    if (db.execute("INSERT INTO t VALUES (" + i + ")") != 1) {
        failed++
    }
}
let check: any = database.open("shared.db").queryOne("SELECT count(*) AS n, sum(i) AS s FROM t")
println(failed, check.n, check.s)
let written: int = 0
for (let i: int = 0; i < 3000; i++) {
    let w: CSVWriter = csv.writer("w" + i + ".csv")
    if (w.writeRows([["row", i], ["more", i]])) {
        written++
    }
}
let read: int = 0
for (let i: int = 0; i < 3000; i++) {
    let r: CSVReader = csv.reader("w" + i + ".csv")
    if (r.hasNext() && r.next()[1] == "" + i) {
        read++
    }
}
println(written, read)
"""
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    with open(os.path.join(folder, "script.vesk"), "w") as f:
        f.write(source)
    result = subprocess.run([args.vesk, "run", "script.vesk"], cwd=folder, capture_output=True, timeout=300,
                            preexec_fn=with_descriptor_limit(256))
    out, err = result.stdout.decode(), result.stderr.decode()
    rows = sum(1 for name in os.listdir(folder) if name.startswith("w") and name.endswith(".csv")
               and open(os.path.join(folder, name)).read() == f"row,{name[1:-4]}\nmore,{name[1:-4]}\n")
    expected = f"0 3000 {sum(range(3000))}\n3000 3000\n"
    check("3,000 connections, writers and readers left open under 256 descriptors",
          result.returncode == 0 and out == expected and rows == 3000,
          f"{result.returncode} rows on disk {rows}\n--- expected\n{expected}--- got\n{out}{err}")
    shutil.rmtree(folder)


def two_writer_processes(args):
    # Both write one file at once: a locked file is waited for, so inserts and counts succeed.
    inserts = 400
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    connection = sqlite3.connect(os.path.join(folder, "shared.db"))
    connection.execute("CREATE TABLE t (who TEXT, i INTEGER)")
    connection.commit()
    connection.close()
    for who in "ab":
        with open(os.path.join(folder, f"{who}.vesk"), "w") as f:
            f.write(f"""use database
let db: Database = database.open("shared.db")
let failed: int = 0
let empty: int = 0
for (let i: int = 0; i < {inserts}; i++) {{
    if (db.execute("INSERT INTO t VALUES ('{who}', " + i + ")") != 1) {{
        failed++
    }}
    try {{
        if (db.query("SELECT count(*) AS n FROM t").length() != 1) {{
            empty++
        }}
    }} catch (e) {{
        empty++
    }}
}}
println(failed, empty)
""")
    writers = [subprocess.Popen([args.vesk, "run", f"{who}.vesk"], cwd=folder, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE) for who in "ab"]
    outputs = [w.communicate(timeout=300) for w in writers]
    connection = sqlite3.connect(os.path.join(folder, "shared.db"))
    counts = dict(connection.execute("SELECT who, count(*) FROM t GROUP BY who").fetchall())
    connection.close()
    # Without the wait nearly every statement of one side fails. With it, a statement fails only
    # where SQLite itself gives up (a lock held past 5 s on a starved machine): rare, and always
    # reported (-1, or a script error for a query), so every row the database holds is one its
    # script saw succeed.
    ok = True
    for who, w, (out, _) in zip("ab", writers, outputs):
        fields = out.split()
        failed, empty = (int(fields[0]), int(fields[1])) if len(fields) == 2 else (inserts, inserts)
        ok = ok and w.returncode == 0 and failed <= inserts // 50 and empty <= inserts // 50
        ok = ok and counts.get(who, 0) == inserts - failed
    check("two processes write one SQLite file", ok, f"{counts} {outputs}")
    shutil.rmtree(folder)


def live_objects(args, folder, script):
    with open(os.path.join(folder, "script.vesk"), "w") as f:
        f.write(script)
    result = subprocess.run([args.vesk, "run", "script.vesk"], cwd=folder, capture_output=True, text=True, timeout=600)
    lines = result.stdout.split()
    return result.returncode, int(lines[-1]) if lines and lines[-1].isdigit() else -1


def discarded_frames(args):
    # Fifteen dropped copies of a large frame must not all stay alive: the frames' cells count
    # toward collection, so collections free the dropped copies as they add up. Counted by the
    # collector's live objects after the copies (never by the process's memory, which load on
    # the machine can tip): fifteen copies leave about as many live objects as one does, while
    # fifteen copies of a small frame, which set off no collection, show one copy's objects.
    buffer = io.StringIO(newline="")
    writer = csv.writer(buffer)
    writer.writerow(["id", "name", "score"])
    for i in range(30000):
        writer.writerow([i, f"a somewhat longer name number {i}", i % 1000])
    folder = tempfile.mkdtemp(prefix="vesk-data-")
    with open(os.path.join(folder, "big.csv"), "w", newline="") as f:
        f.write(buffer.getvalue())
    with open(os.path.join(folder, "small.csv"), "w", newline="") as f:
        f.write("id,name,score\n1,a,2\n")

    def script(source, copies):
        return f"""use dataframe
use gc
let df: DataFrame = dataframe.fromCSV("{source}")
for (let i: int = 0; i < {copies}; i++) {{
    let copy: DataFrame = df.filter("score", ">=", 0)
}}
println(gc.objectCount())
"""
    (s1, big_one), (s2, big_fifteen), (s3, small_one), (s4, small_fifteen) = [
        live_objects(args, folder, script(source, copies))
        for source, copies in (("big.csv", 1), ("big.csv", 15), ("small.csv", 1), ("small.csv", 15))]
    per_copy = (small_fifteen - small_one) / 14
    check("discarded data frame copies are collected",
          s1 == s2 == s3 == s4 == 0 and per_copy > 10 and big_fifteen - big_one < 6 * per_copy,
          f"live objects: one large copy {big_one}, fifteen {big_fifteen}; "
          f"one small copy {small_one}, fifteen {small_fifteen}")
    shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    parser.add_argument("--stub-dir", required=True)
    args = parser.parse_args()
    if not shutil.which("sqlite3"):
        print("the sqlite3 shell is missing (apt-get install sqlite3)")
        return 1
    golden_scripts(args)
    in_memory_engine_answers_as_sqlite(args)
    random_statements_agree_with_sqlite(args)
    sqlite_shell_both_ways(args)
    csv_with_python(args)
    collector_stress(args)
    fifo_and_byte_order_mark(args)
    descriptors_left_open(args)
    two_writer_processes(args)
    discarded_frames(args)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
