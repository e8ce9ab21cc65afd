#!/bin/sh
# Times `vesk fmt` on a generated 100,000-line file (printing, and rewriting the file) and
# `vesk test` on a folder of 200 small test files, and reports each one's peak memory.
# Usage: bench/cli/run.sh [build folder with vesk (default build/release)] [lines] [test files]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
LINES=${2:-100000}
FILES=${3:-200}
VESK="$(pwd)/$BUILD/vesk"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for tool in hyperfine /usr/bin/time; do
  command -v $tool >/dev/null 2>&1 || { echo "missing $tool (apt-get install hyperfine time)"; exit 1; }
done
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

python3 bench/cli/generate.py "$WORK" "$LINES" "$FILES"
wc -l -c "$WORK/unformatted.vesk"
find "$WORK/tests" -name '*.vesk' | wc -l | sed 's/$/ test files/'
"$VESK" check "$WORK/unformatted.vesk" >/dev/null || { echo "the generated file does not check"; exit 1; }
"$VESK" fmt "$WORK/unformatted.vesk" > "$WORK/formatted.vesk"
"$VESK" fmt "$WORK/formatted.vesk" | cmp -s - "$WORK/formatted.vesk" || { echo "formatting is not idempotent"; exit 1; }
"$VESK" test "$WORK/tests" > "$WORK/test-output.txt" || { echo "the generated tests fail"; tail "$WORK/test-output.txt"; exit 1; }
tail -1 "$WORK/test-output.txt"

cd "$WORK"
hyperfine --warmup 2 --min-runs 10 --export-markdown times.md \
  -n "vesk fmt ($LINES lines, to stdout)" --prepare true "$VESK fmt unformatted.vesk" \
  -n "vesk fmt --write ($LINES lines)" --prepare "cp unformatted.vesk work.vesk" "$VESK fmt work.vesk --write" \
  -n "vesk test ($FILES files)" --prepare true "$VESK test tests"
cat times.md

echo
echo "peak memory (maximum resident set size):"
for cmd in "$VESK fmt unformatted.vesk" "$VESK test tests"; do
  kb=$(/usr/bin/time -v $cmd 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '  %-40s %8s KiB\n' "$(echo "$cmd" | sed "s|$VESK|vesk|")" "$kb"
done
