#!/bin/sh
# Networking benchmarks, each beside its peers in one run:
#  1. wrk -t2 -c8 -d5s (-c$CONNECTIONS) against a Vesk hello-world route, `python3 -m http.server` serving a
#     small file and a minimal node server (requests per second);
#  2. downloading 100 MB from a local python3 http.server with `http.get` beside curl (hyperfine);
#  3. the resident memory of the Vesk server after a warm-up and after 100,000 more requests;
#  4. what a Cookie header costs against a plain header of the same size (cookie_cost.py) and what
#     2,000 idle connections cost the requests served beside them (idle_peers.py).
# Usage: [CONNECTIONS=50] bench/net/run.sh [build folder with vesk (default build/release)]
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
VESK="$(pwd)/$BUILD/vesk"
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }
for tool in wrk curl hyperfine node python3; do
  command -v $tool >/dev/null 2>&1 || { echo "missing: $tool"; exit 1; }
done

WORK=$(mktemp -d)
PIDS=""
cleanup() { for p in $PIDS; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT
freeport() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
waitport() { for i in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0; sleep 0.1; done; return 1; }
CONNECTIONS=${CONNECTIONS:-8}
rps() { wrk -t2 -c"$CONNECTIONS" -d5s "$1" | awk '/Requests\/sec/ {print $2}'; }
rss() { awk '/VmRSS/ {print $2}' /proc/$1/status; }

VPORT=$(freeport); sed "s/PORT/$VPORT/" bench/net/hello_server.vesk > "$WORK/hello.vesk"
"$VESK" run "$WORK/hello.vesk" & VPID=$!; PIDS="$PIDS $VPID"
PPORT=$(freeport); mkdir "$WORK/www"; echo "Hello, World!" > "$WORK/www/index.txt"
(cd "$WORK/www" && exec python3 -m http.server --bind 127.0.0.1 "$PPORT" >/dev/null 2>&1) & PIDS="$PIDS $!"
NPORT=$(freeport); node bench/net/hello_server.js "$NPORT" & PIDS="$PIDS $!"
waitport "$VPORT"; waitport "$PPORT"; waitport "$NPORT"

V=$(rps "http://127.0.0.1:$VPORT/"); P=$(rps "http://127.0.0.1:$PPORT/index.txt"); N=$(rps "http://127.0.0.1:$NPORT/")
echo "wrk -t2 -c$CONNECTIONS -d5s requests/s: vesk $V  python3-http.server $P  node $N"
python3 -c "print('vesk/python3 = %.1fx, vesk/node = %.2fx' % ($V/$P, $V/$N))"

# Memory: after a warm-up, then after 100,000 more requests (sequential connections).
wrk -t1 -c4 -d1s "http://127.0.0.1:$VPORT/" >/dev/null
BEFORE=$(rss $VPID)
python3 - "$VPORT" <<'PY'
import socket, sys
port = int(sys.argv[1])
request = b"GET / HTTP/1.1\r\nHost: x\r\n\r\n"
for i in range(100000):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(request)
    while s.recv(4096):
        pass
    s.close()
PY
AFTER=$(rss $VPID)
echo "vesk server RSS: ${BEFORE} KiB after warm-up, ${AFTER} KiB after 100,000 more requests"

# 100 MB download: http.get beside curl, from the same python3 http.server.
head -c 100000000 /dev/zero > "$WORK/www/big.bin"
sed "s|URL|\"http://127.0.0.1:$PPORT/big.bin\"|" bench/net/download.vesk > "$WORK/download.vesk"
hyperfine -N --warmup 1 --runs 5 --export-json "$WORK/dl.json" \
  -n vesk "$VESK run $WORK/download.vesk" -n curl "curl -s -o /dev/null http://127.0.0.1:$PPORT/big.bin" >/dev/null 2>&1
python3 -c "
import json
r={x['command']:x['mean']*1000 for x in json.load(open('$WORK/dl.json'))['results']}
print('100 MB download ms: vesk http.get %.0f  curl %.0f  (vesk/curl = %.2fx)' % (r['vesk'], r['curl'], r['vesk']/r['curl']))"
"$VESK" run "$WORK/download.vesk" | sed 's/^/vesk download: status, bytes = /'
PEAK=$( /usr/bin/time -f %M "$VESK" run "$WORK/download.vesk" 2>&1 >/dev/null | tail -1 )
echo "vesk download peak RSS: $PEAK KiB"

python3 bench/net/cookie_cost.py "$VESK"
python3 bench/net/idle_peers.py "$VESK"
