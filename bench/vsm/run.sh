#!/bin/sh
# Usage: bench/vsm/run.sh <release build folder> [packages] [versions]
set -e
build=${1:-build/release}
cmake --build "$build" --target vsm_resolve_bench >/dev/null
"$build/vsm/vsm_resolve_bench" "${2:-1000}" "${3:-20}"
