#!/bin/sh
# Times unwinding through deep recursion with the fast paths and with the plain evaluator
# (VESK_PLAIN_EVAL=1), which must both cost in proportion to the frames:
#   deep_return   N nested calls returning normally (what the calls cost without a throw)
#   deep_throw    a throw at the bottom of N nested calls, caught once at the top
#   deep_rethrow  the same caught and thrown again at every level
# Prints the median CPU time (user + system) of each, fast and plain taking turns run by run, and
# says so when the two modes print different output.
# Usage: bench/unwinding/run.sh [build folder with vesk (default build/release)]
# Depths: THROW_DEPTHS (default 20000 40000 80000), RETHROW_DEPTHS (default 10000 20000 40000).
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
case "$BUILD" in /*) VESK="$BUILD/vesk" ;; *) VESK="$(pwd)/$BUILD/vesk" ;; esac
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
THROW_DEPTHS=${THROW_DEPTHS:-"20000 40000 80000"}
RETHROW_DEPTHS=${RETHROW_DEPTHS:-"10000 20000 40000"}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/unwinding

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-14s %8s %10s %10s %10s\n' benchmark depth fast-cpu plain-cpu plain/fast
row() {
  b=$1 n=$2
  "$VESK" run $b.vesk "$n" >"$WORK/fast.out" 2>&1 || true
  VESK_PLAIN_EVAL=1 "$VESK" run $b.vesk "$n" >"$WORK/plain.out" 2>&1 || true
  cmp -s "$WORK/fast.out" "$WORK/plain.out" || echo "$b $n: fast and plain print different output"
  python3 ../interp/measure.py 2 3 -- fast "$VESK" run $b.vesk "$n" \
    -- plain env VESK_PLAIN_EVAL=1 "$VESK" run $b.vesk "$n" >"$WORK/times" || { echo "$b $n: a run failed"; return; }
  python3 -c "
rows={line.split()[0]:[float(x) for x in line.split()[1:]] for line in open('$WORK/times')}
f,p=rows['fast'][0],rows['plain'][0]
print('%-14s %8s %10.1f %10.1f %9.2fx' % ('$b', '$n', f, p, p/f))"
}
for n in $THROW_DEPTHS; do row deep_return "$n"; done
for n in $THROW_DEPTHS; do row deep_throw "$n"; done
for n in $RETHROW_DEPTHS; do row deep_rethrow "$n"; done
echo "(milliseconds; cpu: median user + system time of a run, fast and plain taking turns run by run)"
