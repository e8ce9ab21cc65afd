#!/bin/sh
# Times the system library beside python3 with hyperfine and prints mean times and peak memory:
#   file_round_trip  writing a 100 MiB file and reading it back (filesystem module)
#   date_loop        a calendar walked day by day: dates moved, read, compared, formatted and
#                    spans taken (datetime module vs python's datetime), in UTC for both
# Usage: bench/system/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)
command -v hyperfine >/dev/null 2>&1 || { echo "missing: hyperfine (apt-get install hyperfine)"; exit 1; }
[ -x /usr/bin/time ] || { echo "missing: time (apt-get install time)"; exit 1; }
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/system
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

b=file_round_trip
hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/$b.json" \
  -n vesk "$VESK run $b.vesk $WORK/vesk.bin" -n python "$PYTHON $b.py $WORK/python.bin" >/dev/null 2>&1
printf '%-16s %10s %10s %9s %10s %10s\n' benchmark vesk-ms python-ms vs-python vesk-KiB py-KiB
python3 -c "
import json
r={x['command']:x['mean']*1000 for x in json.load(open('$WORK/$b.json'))['results']}
print('%-16s %10.1f %10.1f %8.2fx' % ('$b', r['vesk'], r['python'], r['vesk']/r['python']), end='')"
printf ' %10s %10s\n' "$(peak "$VESK" run $b.vesk "$WORK/vesk.bin")" "$(peak "$PYTHON" $b.py "$WORK/python.bin")"
echo "(both build 100 MiB in memory by doubling a 100-byte text, write it to a file, read it back whole)"

export TZ=UTC
b=date_loop
hyperfine -N --warmup 1 --min-runs 5 --export-json "$WORK/$b.json" \
  -n vesk "$VESK run $b.vesk" -n python "$PYTHON $b.py" >/dev/null 2>&1
python3 -c "
import json
r={x['command']:x for x in json.load(open('$WORK/$b.json'))['results']}
m={k:v['mean']*1000 for k,v in r.items()}
c={k:(v['user']+v['system'])*1000 for k,v in r.items()}
print('%-16s %10.1f %10.1f %8.2fx' % ('$b', m['vesk'], m['python'], m['vesk']/m['python']), end='')
open('$WORK/cpu', 'w').write('(cpu time: vesk %.1f ms, python %.1f ms, %.2fx)' % (c['vesk'], c['python'], c['vesk']/c['python']))"
printf ' %10s %10s\n' "$(peak "$VESK" run $b.vesk)" "$(peak "$PYTHON" $b.py)"
cat "$WORK/cpu"; echo
