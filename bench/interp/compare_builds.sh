#!/bin/sh
# Times two builds of vesk on the interpreter benchmarks, one program at a time with both builds
# in the same hyperfine run, so each pair sees the same machine load.
# Usage: bench/interp/compare_builds.sh BEFORE_BUILD AFTER_BUILD [benchmark names...]
# (build folders holding a `vesk`; the default names are every program of run.sh, string_append
# included: without its Python and Lua peers it takes seconds.)
set -e
cd "$(dirname "$0")/../.."
[ $# -ge 2 ] || { echo "usage: $0 BEFORE_BUILD AFTER_BUILD [benchmarks...]"; exit 2; }
BEFORE="$(cd "$1" && pwd)/vesk"
AFTER="$(cd "$2" && pwd)/vesk"
shift 2
command -v hyperfine >/dev/null 2>&1 || { echo "missing: hyperfine (apt-get install hyperfine)"; exit 1; }
PROGRAMS="fib loop sieve binary_trees method_calls string_append closure_calls"
DEFAULT="$PROGRAMS $(for p in $PROGRAMS; do printf '%s_fn ' "$p"; done)hello"
BENCHES=${*:-$DEFAULT}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/interp

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %11s %11s %8s %11s %11s\n' benchmark before-ms after-ms after/b before-KiB after-KiB
for b in $BENCHES; do
  hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/$b.json" \
    -n before "$BEFORE run $b.vesk" -n after "$AFTER run $b.vesk" >/dev/null 2>&1
  times=$(python3 -c "
import json
r={x['command']:x['mean']*1000 for x in json.load(open('$WORK/$b.json'))['results']}
print('%.1f %.1f %.2f' % (r['before'], r['after'], r['after']/r['before']))")
  set -- $times
  printf '%-18s %11s %11s %7sx %11s %11s\n' "$b" "$1" "$2" "$3" "$(peak "$BEFORE" run $b.vesk)" "$(peak "$AFTER" run $b.vesk)"
done
echo "(after/b: the after build's mean time divided by the before build's; below 1 means faster)"
