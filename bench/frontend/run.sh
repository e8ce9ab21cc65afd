#!/bin/sh
# Times `vesk check` on a generated 100,000-line program beside python3's and Lua's
# compilers on equivalent programs, and reports each one's peak memory.
# Usage: bench/frontend/run.sh [build folder with vesk (default build/release)] [lines]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
LINES=${2:-100000}
VESK="$(pwd)/$BUILD/vesk"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for tool in hyperfine luac5.4 /usr/bin/time; do
  command -v $tool >/dev/null 2>&1 || { echo "missing $tool (apt-get install hyperfine lua5.4 time)"; exit 1; }
done
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

python3 bench/frontend/generate.py "$WORK" "$LINES"
wc -l -c "$WORK"/program.vesk "$WORK"/program.py "$WORK"/program.lua
"$VESK" check "$WORK/program.vesk" >/dev/null || { echo "vesk check failed on the generated program"; "$VESK" check "$WORK/program.vesk" | head -20; exit 1; }

cd "$WORK"
hyperfine --warmup 2 --min-runs 10 --export-markdown times.md \
  -n "vesk check" "$VESK check program.vesk" \
  -n "python3 -m py_compile" "python3 -m py_compile program.py" \
  -n "luac5.4 -p" "luac5.4 -p program.lua"
cat times.md

echo
echo "peak memory (maximum resident set size):"
for cmd in "$VESK check program.vesk" "python3 -m py_compile program.py" "luac5.4 -p program.lua"; do
  kb=$(/usr/bin/time -v $cmd 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '  %-40s %8s KiB\n' "$(echo "$cmd" | sed "s|$VESK|vesk|")" "$kb"
done
