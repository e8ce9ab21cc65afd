import sqlite3

db = sqlite3.connect("bench.db", isolation_level=None)
db.execute("CREATE TABLE items (id INTEGER, name TEXT, price REAL)")
db.execute("BEGIN TRANSACTION")
for i in range(100000):
    db.execute("INSERT INTO items VALUES (" + str(i) + ", 'name " + str(i) + "', " + str(i) + ".5)")
db.execute("COMMIT")
print(db.execute("SELECT COUNT(*) FROM items").fetchone()[0])
