import csv

with open("bench.csv", newline="") as f:
    table = list(csv.reader(f))
print(len(table))
