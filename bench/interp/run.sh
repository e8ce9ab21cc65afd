#!/bin/sh
# Runs each interpreter benchmark in Vesk, Python 3.11 (Debian's) and Lua 5.4 side by side with
# hyperfine, then prints the time of Vesk relative to each and the peak memory of all three.
# Times are medians: on a shared machine a slow spell of a few seconds can cover one command's
# whole batch of runs and move its mean, much less its median.
# Usage: bench/interp/run.sh [build folder with vesk (default build/release)] [benchmark names...]
# Each program also has a `_fn` variant written with `while` loops inside a `main` function, so its
# locals sit a few blocks deep; the default run times both forms.
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
[ $# -gt 0 ] && shift
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

missing=""
command -v hyperfine >/dev/null 2>&1 || missing="$missing hyperfine"
command -v lua5.4 >/dev/null 2>&1 || missing="$missing lua5.4"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  else
    echo "missing:$missing (apt-get install$missing)"; exit 1
  fi
fi
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

PROGRAMS="fib loop sieve binary_trees method_calls string_append closure_calls"
DEFAULT="$PROGRAMS $(for p in $PROGRAMS; do printf '%s_fn ' "$p"; done)hello"
BENCHES=${*:-$DEFAULT}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/interp

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %10s %10s %10s %9s %9s %9s %9s %9s\n' benchmark vesk-ms python-ms lua-ms vs-python vs-lua vesk-KiB py-KiB lua-KiB
for b in $BENCHES; do
  hyperfine -N --warmup 2 --min-runs 10 --export-json "$WORK/$b.json" \
    -n vesk "$VESK run $b.vesk" -n python "$PYTHON $b.py" -n lua "lua5.4 $b.lua" >/dev/null 2>&1
  times=$(python3 -c "
import json,sys
r={x['command']:x['median']*1000 for x in json.load(open('$WORK/$b.json'))['results']}
print('%.1f %.1f %.1f %.2f %.2f' % (r['vesk'], r['python'], r['lua'], r['vesk']/r['python'], r['vesk']/r['lua']))")
  set -- $times
  printf '%-18s %10s %10s %10s %8sx %8sx %9s %9s %9s\n' "$b" "$1" "$2" "$3" "$4" "$5" \
    "$(peak "$VESK" run $b.vesk)" "$(peak "$PYTHON" $b.py)" "$(peak lua5.4 $b.lua)"
done
echo "(times are medians; vs-python and vs-lua: Vesk's median time divided by the other's; below 1 means Vesk is faster)"
