#!/bin/sh
# Times the async benchmarks in Vesk and in Python's asyncio side by side with hyperfine.
# Usage: bench/async/run.sh [build folder with vesk (default build/release)] [benchmark names...]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
[ $# -gt 0 ] && shift
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)
command -v hyperfine >/dev/null 2>&1 || { echo "missing: hyperfine (apt-get install hyperfine)"; exit 1; }
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

BENCHES=${*:-"awaited_futures zero_timers async_calls"}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/async

printf '%-16s %10s %10s %9s\n' benchmark vesk-ms python-ms vs-python
for b in $BENCHES; do
  hyperfine -N --warmup 1 --min-runs 3 --export-json "$WORK/$b.json" \
    -n vesk "$VESK run $b.vesk" -n python "$PYTHON $b.py" >/dev/null 2>&1
  python3 -c "
import json
r={x['command']:x['mean']*1000 for x in json.load(open('$WORK/$b.json'))['results']}
print('%-16s %10.1f %10.1f %9.2f' % ('$b', r['vesk'], r['python'], r['vesk']/r['python']))"
done
