#!/bin/sh
# Script threads beside python3's threads: N threads waiting on a channel for one job each
# (wall time per N), two threads handing a number back and forth (time per hand-over), four
# threads that never wait sharing the turn, and the processor time 1,000 threads burn while
# they only wait (cores busy over three seconds).
# Usage: bench/threads/run.sh [build folder with vesk (default build/release)] [thread counts...]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
[ $# -gt 0 ] && shift
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)
[ -x /usr/bin/time ] || { echo "missing: time (apt-get install time)"; exit 1; }
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
COUNTS=${*:-"1600 3200 4800 5000"}
LIMIT=300
cd bench/threads

# Wall seconds of a command, or "timeout" past $LIMIT seconds.
seconds() {
  start=$(date +%s.%N)
  if timeout "$LIMIT" "$@" >/dev/null 2>&1; then
    python3 -c "print('%.2f' % ($(date +%s.%N) - $start))"
  else
    echo "timeout"
  fi
}

printf '%-28s %10s %10s\n' benchmark vesk python
for n in $COUNTS; do
  printf '%-28s %10s %10s\n' "waiting_threads $n (s)" "$(seconds "$VESK" run waiting_threads.vesk "$n")" \
    "$(seconds "$PYTHON" waiting_threads.py "$n")"
done
ROUNDS=2000
handover() {
  start=$(date +%s.%N)
  "$@" "$ROUNDS" >/dev/null
  python3 -c "print('%.1f' % (($(date +%s.%N) - $start) * 1e6 / (2 * $ROUNDS)))"
}
printf '%-28s %10s %10s\n' "hand-over, 2 threads (us)" "$(handover "$VESK" run ping_pong.vesk)" \
  "$(handover "$PYTHON" ping_pong.py)"
printf '%-28s %10s %10s\n' "busy_threads 4 (s)" "$(seconds "$VESK" run busy_threads.vesk)" \
  "$(seconds "$PYTHON" busy_threads.py)"
busy=$( { /usr/bin/time -f '%U %S %e' "$VESK" run idle_threads.vesk 1000 >/dev/null; } 2>&1 | tail -1)
printf '%-28s %10s\n' "1000 idle threads (cores)" "$(echo "$busy" | awk '{ printf "%.3f", ($1 + $2) / $3 }')"
