# The same work on plain lists: read, keep score >= 500 (numeric), sort by score descending.
import csv

with open("bench.csv", newline="") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
column = header.index("score")
top = [row for row in rows if float(row[column]) >= 500]
top.sort(key=lambda row: float(row[column]), reverse=True)
print(len(top), top[0][column])
