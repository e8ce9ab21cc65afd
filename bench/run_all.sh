#!/bin/sh
# Runs every benchmark under bench/ (each folder's run.sh) against one release build.
# Usage: bench/run_all.sh [release build folder (default build/release)]
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
status=0
for script in bench/*/run.sh; do
  echo "== $script"
  sh "$script" "$BUILD" || { echo "$script failed"; status=1; }
  echo
done
exit $status
