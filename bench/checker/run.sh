#!/bin/sh
# Times lexing, parsing and type checking apart on the front end's generated program
# (bench/frontend/generate.py), then `vesk check` as a whole.
# Usage: bench/checker/run.sh [release build folder (default build/release)] [lines] [runs]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
LINES=${2:-100000}
RUNS=${3:-10}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cmake --build "$BUILD" --target vesk_check_bench >/dev/null
python3 bench/frontend/generate.py "$WORK" "$LINES"
wc -l -c "$WORK/program.vesk"
"$BUILD/checker/vesk_check_bench" "$WORK/program.vesk" "$RUNS"
