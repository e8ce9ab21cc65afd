#!/bin/sh
# The numeric library against its peers, each pair in one hyperfine run:
#   512 x 512 products (tensor matmul and algebra Matrix.mul) beside a C -O2 triple loop of the
#   same order; median, mean and stdev of one million numbers beside Python's statistics
#   module (and the time of building the list alone, in both); peak memory while 10,000
#   tensors of 1,000 elements are created and dropped, beside the same loop for 100.
# Usage: bench/numeric/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

missing=""
command -v hyperfine >/dev/null 2>&1 || missing="$missing hyperfine"
command -v cc >/dev/null 2>&1 || missing="$missing gcc"
[ -x /usr/bin/time ] || missing="$missing time"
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
cd bench/numeric
cc -O2 -o "$WORK/matmul" matmul.c

# Wall and CPU (user + system) time of each command, and the first's over the second's. On a
# busy machine the CPU ratio is the steadier figure.
mean_ms() {
  python3 -c "
import json
rs=json.load(open('$1'))['results']
for x in rs: print('%-12s wall %8.1f ms   cpu %8.1f ms' % (x['command'], x['mean']*1000, (x['user']+x['system'])*1000))
a, b = rs[0], rs[1]
print('ratio wall %.2f  cpu %.2f' % (a['mean']/b['mean'], (a['user']+a['system'])/(b['user']+b['system'])))"
}

echo "== 512x512 products, 5 rounds (ratio: vesk / C)"
hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/t.json" \
  -n tensor "$VESK run tensor_matmul.vesk" -n c "$WORK/matmul" >/dev/null 2>&1
mean_ms "$WORK/t.json"
hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/m.json" \
  -n matrix "$VESK run matrix_mul.vesk" -n c "$WORK/matmul" >/dev/null 2>&1
mean_ms "$WORK/m.json"

echo "== median, mean, stdev of 1,000,000 numbers (ratio: vesk / python)"
hyperfine -N --warmup 1 --min-runs 3 --export-json "$WORK/s.json" \
  -n vesk "$VESK run stats.vesk" -n python "$PYTHON stats.py" >/dev/null 2>&1
mean_ms "$WORK/s.json"
hyperfine -N --warmup 1 --min-runs 3 --export-json "$WORK/b.json" \
  -n vesk-list "$VESK run stats_build.vesk" -n python-list "$PYTHON stats_build.py" >/dev/null 2>&1
mean_ms "$WORK/b.json"

echo "== peak memory (KiB) creating and dropping tensors of 1,000 elements"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "100 tensors: $(peak "$VESK" run tensor_churn_100.vesk)  10,000 tensors: $(peak "$VESK" run tensor_churn.vesk)"
