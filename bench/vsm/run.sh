#!/bin/sh
# Usage: bench/vsm/run.sh <release build folder>
# Resolver, SHA-256, packing and unpacking, and a warm-cache install of vsm.
set -e
build=${1:-build/release}
cmake --build "$build" --target vsm vsm_resolve_bench vsm_backjump_bench vsm_archive_bench >/dev/null
vsm="$(cd "$build" && pwd)/vsm/vsm"
work=$(mktemp -d /tmp/vsm-bench-XXXXXX)
now() { python3 -c 'import time; print(time.monotonic())'; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
trap 'rm -rf "$work"' EXIT

echo "-- resolving 1,000 packages x 20 versions"
"$build/vsm/vsm_resolve_bench" 1000 20

echo "-- resolving a graph that only backjumping solves in time (N packages x 15 versions)"
"$build/vsm/vsm_backjump_bench" 5 10 20

echo "-- SHA-256 of a 1 GiB file"
head -c 1073741824 /dev/urandom > "$work/big.bin"
"$build/vsm/vsm_archive_bench" sha256 "$work/big.bin" | tail -1
start=$(now); sha256sum "$work/big.bin" >/dev/null; end=$(now)
echo "sha256sum:  $(elapsed "$start" "$end") s"
rm "$work/big.bin"

echo "-- packing 10,000 small files"
(cd "$work" && "$vsm" new proj >/dev/null)
i=0
mkdir -p "$work/proj/src/many"
while [ $i -lt 10000 ]; do echo "// file $i" > "$work/proj/src/many/f$i.vesk"; i=$((i + 1)); done
start=$(now); (cd "$work/proj" && "$vsm" package >/dev/null); end=$(now)
echo "vsm package: $(elapsed "$start" "$end") s"
if command -v zip >/dev/null; then
  start=$(now); (cd "$work/proj" && zip -q -0 -r -X "$work/zip.zip" vesk.toml src); end=$(now)
  echo "zip -0 -r -X: $(elapsed "$start" "$end") s"
fi
"$build/vsm/vsm_archive_bench" unpack "$work/proj/proj-0.1.0.vsm" "$work/unpacked"
if command -v unzip >/dev/null; then
  start=$(now); unzip -q "$work/proj/proj-0.1.0.vsm" -d "$work/unzipped"; end=$(now)
  echo "unzip -q:   $(elapsed "$start" "$end") s"
fi

echo "-- warm-cache install of 100 packages"
python3 "$(dirname "$0")/install_bench.py" "$vsm"

echo "-- checking an installed package folder, and refusing a project too large to pack"
python3 "$(dirname "$0")/folder_check_bench.py" "$vsm"
