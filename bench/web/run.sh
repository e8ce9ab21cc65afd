#!/bin/sh
# Web compiler benchmarks: build time of a 50-component project (hyperfine), size of its
# app.js, build time against element nesting depth (nesting.py), the development server's memory
# and the page's wait while a 3 GiB file goes out (big_file.py), and in headless Chromium
# the time of 1,000 counter updates before and after 1,000 view toggles, for the runtime as
# shipped and for a copy whose replaced views keep their effects (the figure that must stay flat).
# Usage: bench/web/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
BUILD=${1:-build/release}
case "$BUILD" in /*) VESK="$BUILD/vesk" ;; *) VESK="$ROOT/$BUILD/vesk" ;; esac
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
command -v hyperfine >/dev/null 2>&1 || { echo "missing hyperfine (apt-get install hyperfine)"; exit 1; }
WORK=$(mktemp -d)
PIDS=""
trap 'for p in $PIDS; do kill $p 2>/dev/null || true; done; rm -rf "$WORK"' EXIT

python3 bench/web/make_project.py "$WORK/p50" 50
hyperfine -N --warmup 2 --min-runs 10 --export-json "$WORK/build.json" "$VESK web build $WORK/p50" >/dev/null 2>&1
python3 -c "
import json
r = json.load(open('$WORK/build.json'))['results'][0]
print('build of 50 components: %.1f ms mean (%.1f .. %.1f)' % (r['mean']*1000, r['min']*1000, r['max']*1000))"
echo "app.js of 50 components: $(wc -c < "$WORK/p50/dist/app.js") bytes ($(gzip -c "$WORK/p50/dist/app.js" | wc -c) gzipped)"
mkdir -p "$WORK/scaffold" && (cd "$WORK" && "$VESK" web create scaffold/demo >/dev/null && "$VESK" web build scaffold/demo >/dev/null)
echo "app.js of the scaffold: $(wc -c < "$WORK/scaffold/demo/dist/app.js") bytes"
python3 bench/web/nesting.py "$VESK"
python3 bench/web/big_file.py "$VESK"

if ! [ -x /usr/bin/chromium ] || ! command -v npm >/dev/null 2>&1; then
  echo "chromium or npm missing: browser figures skipped"; exit 0
fi
cp tests/web/package.json tests/web/package-lock.json "$WORK/"
(cd "$WORK" && npm ci --silent --no-audit --no-fund >/dev/null)

# Serves FOLDER's dist with `vesk web preview` and prints the address from its banner.
serve() {
  "$VESK" web preview "$1" --port 0 > "$1.log" 2>&1 &
  PIDS="$PIDS $!"
  for _ in $(seq 100); do
    url=$(sed -n 's/^ Local: *\(http[^ ]*\)$/\1/p' "$1.log")
    [ -n "$url" ] && { echo "$url" | sed 's/localhost/127.0.0.1/'; return; }
    sleep 0.1
  done
  echo "no banner from vesk web preview" >&2; exit 1
}
for variant in disposing keeping; do
  mkdir -p "$WORK/$variant"
  cp bench/web/toggles_app.vesk "$WORK/$variant/App.vesk"
  "$VESK" web build "$WORK/$variant" >/dev/null
done
# The comparison copy: effects made while rendering a view are never handed to its owner.
sed -i 's/    if (currentOwner) currentOwner.effects.push(record);//' "$WORK/keeping/dist/app.js"
node bench/web/toggles.mjs "$WORK/node_modules" "disposing runtime=$(serve "$WORK/disposing")" \
  "keeping runtime=$(serve "$WORK/keeping")"
