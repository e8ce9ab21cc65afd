#!/bin/sh
# Language server timings and memory against one release build (see lsp_bench.py).
# Usage: bench/editor/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
python3 bench/editor/lsp_bench.py "$VESK"
