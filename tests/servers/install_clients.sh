#!/bin/sh
# Installs the pinned JavaScript test clients (package-lock.json) into the build folder given,
# once per change of the lock file. node_modules never lives in the source tree.
set -e
here=$(cd "$(dirname "$0")" && pwd)
target=$1
mkdir -p "$target"
if [ -f "$target/node_modules/.package-lock.json" ] && cmp -s "$here/package-lock.json" "$target/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$target/"
cd "$target"
npm ci --no-audit --no-fund --loglevel=error
