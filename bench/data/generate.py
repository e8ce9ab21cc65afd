#!/usr/bin/env python3
"""Writes the benchmark CSV: a header and N rows of id, name, score, city, note (some quoted)."""
import csv
import sys

path, rows = sys.argv[1], int(sys.argv[2])
cities = ["Oslo", "Lima", "Kyiv", "Pune", "Quito", "Turku", "Accra", "Hanoi"]
with open(path, "w", newline="") as f:
    writer = csv.writer(f)
    writer.writerow(["id", "name", "score", "city", "note"])
    for i in range(rows):
        score = (i * 7919) % 1000
        note = 'said "hi", left' if i % 10 == 0 else ""
        writer.writerow([i, f"name {i}", score + (i % 100) / 100, cities[i % len(cities)], note])
