#!/bin/sh
# Runs each text-library benchmark in Vesk and in Python 3 side by side with hyperfine, then
# prints the time of Vesk relative to Python and the peak memory of both.
#   json_roundtrip  build ~16 MB of JSON, parse it, write it again, parse the result (json)
#   findall         findAll of [A-Za-z]+ over 8 MB (re.findall)
#   sha256          crypto.sha256 of 256 MB (hashlib)
# Usage: bench/text/run.sh [build folder with vesk (default build/release)] [benchmark names...]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
[ $# -gt 0 ] && shift
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

missing=""
command -v hyperfine >/dev/null 2>&1 || missing="$missing hyperfine"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  else
    echo "missing:$missing (apt-get install$missing)"; exit 1
  fi
fi
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

BENCHES=${*:-"json_roundtrip findall sha256"}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/text

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

printf '%-15s %10s %10s %9s %10s %10s\n' benchmark vesk-ms python-ms vs-python vesk-KiB py-KiB
for b in $BENCHES; do
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/$b.json" \
    -n vesk "$VESK run $b.vesk" -n python "$PYTHON $b.py" >/dev/null 2>&1
  times=$(python3 -c "
import json
r={x['command']:x['mean']*1000 for x in json.load(open('$WORK/$b.json'))['results']}
print('%.1f %.1f %.2f' % (r['vesk'], r['python'], r['vesk']/r['python']))")
  set -- $times
  printf '%-15s %10s %10s %8sx %10s %10s\n' "$b" "$1" "$2" "$3" "$(peak "$VESK" run $b.vesk)" "$(peak "$PYTHON" $b.py)"
done
echo "(vs-python: Vesk's mean time divided by Python's; below 1 means Vesk is faster)"
