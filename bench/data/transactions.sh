#!/bin/sh
# Single-row transactions (half committed, half rolled back) over a table of 5,000, 10,000 and
# 20,000 rows, on the in-memory engine (the program is given a libsqlite3 it cannot use) beside
# SQLite through python's sqlite3. Figures are the milliseconds of the transactions alone.
# Usage: bench/data/transactions.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
HERE="$(pwd)/bench/data"
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/stub"
c++ -shared -fPIC -o "$WORK/stub/libsqlite3.so.0" tests/data/sqlite_stub.cpp

printf '%-8s %8s %12s %12s\n' rows count engine-ms sqlite-ms
for count in 500 4000; do
  for rows in 5000 10000 20000; do
    sed "s/ROWS/$rows/; s/COUNT/$count/" "$HERE/transactions.vesk" > "$WORK/t.vesk"
    engine=$(cd "$WORK" && LD_LIBRARY_PATH="$WORK/stub" "$VESK" run t.vesk)
    sqlite=$(python3 "$HERE/transactions.py" "$rows" "$count")
    printf '%-8s %8s %12s %12s\n' "$rows" "$count" "$engine" "$sqlite"
  done
done
