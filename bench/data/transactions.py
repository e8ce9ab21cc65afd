# SQLite's figure for transactions.vesk: the same single-row transactions through python's
# sqlite3 on an in-memory database. Usage: transactions.py ROWS COUNT; prints milliseconds.
import sqlite3
import sys
import time

rows, count = int(sys.argv[1]), int(sys.argv[2])
db = sqlite3.connect(":memory:", isolation_level=None)
db.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL)")
db.execute("BEGIN")
for i in range(rows):
    db.execute("INSERT INTO items (name, price) VALUES (?, ?)", ("name " + str(i), i + 0.5))
db.execute("COMMIT")
start = time.perf_counter()
for i in range(count):
    db.execute("BEGIN")
    db.execute("INSERT INTO items (name, price) VALUES (?, ?)", ("extra " + str(i), 1.5))
    db.execute("COMMIT" if i % 2 == 0 else "ROLLBACK")
print(int((time.perf_counter() - start) * 1000))
