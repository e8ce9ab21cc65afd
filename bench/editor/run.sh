#!/bin/sh
# Language server timings and memory against one release build (see lsp_bench.py and
# lsp_burst.py), and the peak memory of one message on either server (see message_memory.py).
# Usage: bench/editor/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
python3 bench/editor/lsp_bench.py "$VESK"
# A hover behind bursts of 1 and 20 changes of a document just under 2 MiB.
python3 bench/editor/lsp_burst.py "$VESK"
# Peak memory of the largest messages each server accepts (64 MiB bodies; documents up to the
# 2 MiB that the language server checks; setBreakpoints at the bound of JSON values).
for shape in array members string document; do python3 bench/editor/message_memory.py "$VESK" lsp $shape 63.9; done
python3 bench/editor/message_memory.py "$VESK" lsp tokens 1.99
python3 bench/editor/message_memory.py "$VESK" dap array 0.49
python3 bench/editor/message_memory.py "$VESK" dap evalexpr 63.9
