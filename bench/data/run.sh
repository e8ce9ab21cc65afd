#!/bin/sh
# The data library beside Python 3 (Debian's): reading a 1,000,000-row CSV (csv module vs
# python's csv), 100,000 INSERTs in one transaction (database module vs python's sqlite3) and a
# data frame filter plus sortBy over 1,000,000 rows (vs the same work on python lists), each
# with its mean time (hyperfine) and peak memory (/usr/bin/time).
# Usage: bench/data/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
HERE="$(pwd)/bench/data"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

missing=""
command -v hyperfine >/dev/null 2>&1 || missing="$missing hyperfine"
[ -x /usr/bin/time ] || missing="$missing time"
[ -e /usr/lib/x86_64-linux-gnu/libsqlite3.so.0 ] || missing="$missing libsqlite3-0"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  else
    echo "missing:$missing (apt-get install$missing)"; exit 1
  fi
fi
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$PYTHON" "$HERE/generate.py" bench.csv 1000000

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

printf '%-18s %10s %10s %9s %12s %12s %9s %10s %10s\n' benchmark vesk-ms python-ms vs-python vesk-cpu-ms py-cpu-ms cpu-ratio vesk-KiB py-KiB
for b in csv_read inserts frame_filter_sort; do
  hyperfine -N --warmup 1 --min-runs 5 --prepare 'rm -f bench.db' --export-json "$b.json" \
    -n vesk "$VESK run $HERE/$b.vesk" -n python "$PYTHON $HERE/$b.py" >/dev/null 2>&1
  times=$("$PYTHON" -c "
import json
results={x['command']:x for x in json.load(open('$b.json'))['results']}
r={k:v['mean']*1000 for k,v in results.items()}
c={k:(v['user']+v['system'])*1000 for k,v in results.items()}
print('%.0f %.0f %.2f %.0f %.0f %.2f' % (r['vesk'], r['python'], r['vesk']/r['python'], c['vesk'], c['python'], c['vesk']/c['python']))")
  set -- $times
  rm -f bench.db; vk=$(peak "$VESK" run "$HERE/$b.vesk")
  rm -f bench.db; pk=$(peak "$PYTHON" "$HERE/$b.py")
  printf '%-18s %10s %10s %8sx %12s %12s %8sx %10s %10s\n' "$b" "$1" "$2" "$3" "$4" "$5" "$6" "$vk" "$pk"
done
echo "(vs-python: Vesk's mean wall time divided by Python's; cpu-ratio: the same for user+system time; below 1 means Vesk is faster)"
sh "$HERE/transactions.sh" "$BUILD"
